-- beep, say, autoSize and unmount: their forms, limits and soft failures.

--@ world objects

--@ script card
function outcome s
  try
    do s
  catch e
    return "error" && e
  end try
  return "ok"
end outcome

--@ test beeps
put outcome("beep") into x -- expect x: ok
put outcome("beep 3") into x -- expect x: ok
put outcome("beep 0") into x -- expect x: ok
put outcome("beep -1") into x -- expect x: error 38
put outcome("beep 1 2") into x -- expect x: error 19

--@ test speaking
put outcome("say " & quote & "hi" & quote & " with female voice at 200 words per minute pitch 40") into x -- expect x: ok
put outcome("say " & quote & "hi" & quote & " at 2 wpm using phonemes with " & quote & "Anna" & quote) into x -- expect x: ok
put outcome("say " & quote & "hi" & quote & " using symbols") into x -- expect x: error 157
put outcome("say " & quote & "hi" & quote & " at 100 words minute") into x -- expect x: error 155
put outcome("say " & quote & "hi" & quote & " at 100 words per hour") into x -- expect x: error 156
put outcome("say " & quote & "hi" & quote & " loudly") into x -- expect x: error 2
put outcome("say stop") into x -- expect x: ok
put outcome("say stop all") into x -- expect x: ok
put outcome("say stop all now") into x -- expect x: error 19

--@ test phonemes
-- The first voice is Afrikaans: what "espeak-ng -x -q -v af" prints.
say "hello world" into p
put p into x -- expect x: h'&llu v'Orlt
say empty into p
put p into x -- expect x:
put "keep" into field 1
say "hello" into word 1 of field 1
put field 1 is "keep" into x -- expect x: false
put outcome("say " & quote & "hi" & quote & " into p now") into x -- expect x: error 19

--@ test sizes
-- autoSize anchors the parts again as a resize of the 400 by 300 window
-- would: the card's, the background's or both, and the parts of a card the
-- window does not show, out of sight.
set the autoResize of this background to true
define "anchorData" of card button "OK"
set the anchorData of card button "OK" to "LTRB"
set the rect of card button "OK" to 100,50,160,80
define "anchorData" of bkgnd button "Go"
set the anchorData of bkgnd button "Go" to "RTRT"
set the rect of bkgnd button "Go" to 100,50,160,80
set the referenceSize of this card to "300,200"
set the referenceSize of this background to "300,200"
autoSize this background
put the rect of bkgnd button "Go" && the rect of card button "OK" into x -- expect x: 200,50,260,80 100,50,160,80
put the referenceSize of this background && the referenceSize of this card into x -- expect x: 400,300 300,200
autoSize this card
put the rect of card button "OK" && the referenceSize of this card into x -- expect x: 100,50,260,180 400,300
set the referenceSize of this card to "300,200"
set the referenceSize of this background to "300,200"
autoSize this window
put the rect of bkgnd button "Go" && the rect of card button "OK" into x -- expect x: 300,50,360,80 100,50,360,280
set the referenceSize of this card to "300,200"
go card 3
autoSize card 1
put the rect of card button "OK" of card 1 && the referenceSize of card 1 into x -- expect x: 100,50,460,380 400,300
go card 1
put outcome("autoSize this card") into x -- expect x: ok
put outcome("autoSize button 1") into x -- expect x: error 2
put outcome("autoSize window 2") into x -- expect x: error 61

--@ test volumes
unmount "No Such Disk:"
put the result into x -- expect x: No such disk.
unmount volume "Linux:"
put the result into x -- expect x: The system disk can't be unmounted.

--@ test about
put outcome("display the window") into x -- expect x: error 2
put outcome("display about box now") into x -- expect x: error 19

--@ test importclut
put outcome("import picture from clipBoard") into x -- expect x: error 2
put outcome("import clut clipBoard") into x -- expect x: error 46
put outcome("import clut from card 1") into x -- expect x: error 11
import clut from button 1
put the result into x -- expect x: No such picture.
put it into x -- expect x:
import clut from file "nowhere"
put the result into x -- expect x: The file can't be found or opened.
import clut from resource 9999
put the result into x -- expect x: No such picture.
-- Texts that are no number that fits are resource names.
import clut from resource "-"
put the result into x -- expect x: No such picture.
import clut from resource "99999999999999999999"
put the result into x -- expect x: No such picture.

--@ test playstep
-- "step" is no sound: it plays nothing and reports nothing, and restricted
-- mode refuses it.
play step
put the result into x -- expect x: 
set the plugin to true
play step -- expect error: 175
