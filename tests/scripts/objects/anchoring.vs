-- Anchoring when the window is resized: a card seen first gets its
-- referenceSize; then RTRT follows the right edge, LTRB
-- stretches, "-" with n:m holds the left edge between its bounds, and "~"
-- keeps a distance to another part.

--@ world objects

--@ test firstreference
set the autoResize of this background to true
put the referenceSize of this card into laidout -- expect laidout: 400,300
set the rect of window 1 to 0,40,500,340
go card 3
put the referenceSize of this card into refsize -- expect refsize: 500,300
put the referenceSize of this background into backref -- expect backref: 500,300

--@ test rules
set the autoResize of this background to true
define "referenceSize" of this card
set the referenceSize of this card to "400,300"
set the rect of card button "OK" to 100,50,160,80
define "anchorData" of card button "OK"
set the anchorData of card button "OK" to "RTRT"
set the rect of card field "Log" to 100,100,160,130
define "anchorData" of card field "Log"
set the anchorData of card field "Log" to "LTRB"
set the rect of card graphic "Line" to 100,200,160,230
define "anchorData" of card graphic "Line"
set the anchorData of card graphic "Line" to "-10:200, T, P, T"
set the rect of window 1 to 0,40,1200,400
put the rect of card button "OK" into ok -- expect ok: 900,50,960,80
put the rect of card field "Log" into log -- expect log: 100,100,960,190
put the rect of card graphic "Line" into moved -- expect moved: 200,200,260,230
put the referenceSize of this card into refsize -- expect refsize: 1200,360
