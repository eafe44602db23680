-- The location words of parts: reading, the arithmetic of setting them
-- (odd widths round the centre down, width and height keep the centre,
-- 16-bit edges wrap) and the point and rectangle readers. Every part of
-- card 1 starts at rect 0,0,80,20.

--@ world objects
-- Redrawing a moved part.

--@ test read
put the rect of button 1 into x -- expect x: 0,0,80,20
put the loc of button 1 into x -- expect x: 40,10
put the location of btn "OK" into x -- expect x: 40,10
put the width of button 1 into x -- expect x: 80
put height of button 1 into x -- expect x: 20
put the topLeft of button 1 into x -- expect x: 0,0
put the topRight of button 1 into x -- expect x: 80,0
put the bottomLeft of button 1 into x -- expect x: 0,20
put the botRight of button 1 into x -- expect x: 80,20
put the left of button 1 & the top of button 1 into x -- expect x: 00
put the right of button 1 & "," & the bot of button 1 into x -- expect x: 80,20
put the rectangle of graphic "Line" into x -- expect x: 0,0,80,20

--@ test oddcentres
set the rect of button 1 to 0,0,5,10
put the loc of button 1 into x -- expect x: 2,5
set the rect of button 1 to -5,-3,0,0
put the loc of button 1 into x -- expect x: -3,-2

--@ test widthkeepscentre
set the rect of button 1 to 0,0,10,10
set the width of button 1 to 7
put the rect of button 1 into x -- expect x: 2,0,9,10
set the height of button 1 to 4
put the rect of button 1 into x -- expect x: 2,3,9,7
set the loc of button 1 to 100,100
put the rect of button 1 into x -- expect x: 97,98,104,102

--@ test corners
set the rect of button 1 to 0,0,7,4
set the topLeft of button 1 to 10,20
put the rect of button 1 into x -- expect x: 10,20,17,24
set the botRight of button 1 to 10,20
put the rect of button 1 into x -- expect x: 3,16,10,20
set the topRight of button 1 to 10,20
put the rect of button 1 into x -- expect x: 3,20,10,24
set the bottomLeft of button 1 to 0,0
put the rect of button 1 into x -- expect x: 0,-4,7,0

--@ test edges
set the rect of button 1 to 0,0,7,4
set the left of button 1 to -10
put the rect of button 1 into x -- expect x: -10,0,-3,4
set the right of button 1 to 50
put the rect of button 1 into x -- expect x: 43,0,50,4
set the top of button 1 to 9
put the rect of button 1 into x -- expect x: 43,9,50,13
set the bottom of button 1 to 9
put the rect of button 1 into x -- expect x: 43,5,50,9

--@ test wraps
set the rect of button 1 to -20000,0,20000,10
put the width of button 1 into x -- expect x: -25536
put the loc of button 1 into x -- expect x: 0,5
set the rect of button 1 to 0,0,7,4
set the left of button 1 to 32767 -- expect error: 66

--@ test pointforms
put "50,60" into p
set the loc of button 1 to p
put the loc of button 1 into x -- expect x: 50,60
set the loc of button 1 to 10 + 5, 20
put the loc of button 1 into x -- expect x: 15,20
put " 1 , 2 ,3" into p
set the topLeft of button 1 to p
put the topLeft of button 1 into x -- expect x: 1,2
put "7.9," into p
set the topLeft of button 1 to p
put the topLeft of button 1 into x -- expect x: 7,0
set the loc of button 1 to the loc of graphic 1
put the loc of button 1 into x -- expect x: 40,10

--@ test threeitems
set the loc of button 1 to 1,2,3 -- expect error: 19

--@ test nocomma
set the loc of button 1 to 5 -- expect error: 39

--@ test notinteger
put "a,b" into p
set the loc of button 1 to p -- expect error: 13

--@ test textevaluated
-- The text of a point or rectangle is evaluated in the handler: operators,
-- variables and calls in it run, what follows the last item is ignored.
global called
put 7 into myv
put "3*10,2+1" into p
set the topLeft of button 1 to p
put the topLeft of button 1 into x -- expect x: 30,3
put "10,20 junk" into p
set the topLeft of button 1 to p
put the topLeft of button 1 into x -- expect x: 10,20
put "myv,(myv)+1" into p
set the topLeft of button 1 to p
put the topLeft of button 1 into x -- expect x: 7,8
put "-3.9 , 10.7+0" into p
set the topLeft of button 1 to p
put the topLeft of button 1 into x -- expect x: -3,10
put ",5*2" into p
set the topLeft of button 1 to p
put the topLeft of button 1 into x -- expect x: 0,10
put empty into called
put "foo(), 3" into card field "Log"
set the topLeft of button 1 to card field "Log"
put called && the topLeft of button 1 into x -- expect x: yes 1,3
function foo
  global called
  put "yes" into called
  return 1
end foo
put "2*5,10,myv*10,50,99" into p
set the rect of button 1 to p
put the rect of button 1 into x -- expect x: 10,10,70,50
set the style of graphic "Line" to polygon
put "1+1,2,3,4*2" into p
set the points of graphic "Line" to p
put the points of graphic "Line" into x -- expect x: 2,2,3,8

--@ test textevaluatederrors
-- A missing comma is 39 and an item that is no integer 13, whether the
-- items are plain numbers or expressions; the part is left as it was.
put "10 20:39" & return & "10:39" & return & "1+1:39" & return & "2*3 4:39" into cases
put return & quote & "x" & quote & ",2:13" & return & "1,2&" & quote & "x" & quote & ":13" after cases
set the itemDelimiter to ":"
put empty into bad
repeat for each line c in cases
  put empty into e
  try
    set the topLeft of button 1 to item 1 of c
  catch e
  end try
  if e is not item 2 of c then put item 1 of c && "gave" && e & return after bad
end repeat
put bad into x -- expect x:
put the topLeft of button 1 into x -- expect x: 0,0
put empty into e
try
  set the rect of button 1 to "1,2,3*4"
catch e
end try
put e && the rect of button 1 into x -- expect x: 39 0,0,80,20

--@ test plaintextasevaluated
-- A text of plain numbers reads as its twin whose items are expressions,
-- errors included: each line is the plain text, then its twin.
put "10,20|0+10,20*1" & return & "-3.9 , 10.7|0-3.9 , 10.7*1" & return & ",5|,(5)" & return & ",|,(0)" into cases
put return & "7.9,|(7.9)," & return & "10,20,30|10,(20),30" & return & "123456789,-123456789|123456789,-(123456789)" after cases
put return & "10|(10)" & return & "5 ,-0.5|5 ,(-0.5)" after cases
set the itemDelimiter to "|"
put empty into differ
repeat for each line c in cases
  put empty into got
  repeat with k = 1 to 2
    put empty into e
    put empty into p
    try
      set the topLeft of button 1 to item k of c
      put the topLeft of button 1 into p
    catch e
    end try
    put e & "/" & p & "|" after got
  end repeat
  if item 1 of got is not item 2 of got then put c && "gave" && got & return after differ
end repeat
put differ into x -- expect x:

--@ test emptyrect
set the rect of button 1 to 10,10,5,5 -- expect error: 66

--@ test emptywidth
set the width of button 1 to 0 -- expect error: 66

--@ test card
put the loc of card 1 into x -- expect error: 2

--@ test setcard
set the loc of card 1 to 1,1 -- expect error: 2

--@ test noto
set the loc of button 1 100,100 -- expect error: 7

--@ test noof
set the loc to 1,2 -- expect error: 5

--@ test window
put the rect of window 1 into x -- expect x: 0,40,400,340
set the loc of window 1 to 200,200
put the rect of window 1 into x -- expect x: 0,50,400,350
set the width of window 1 to 100
put the rect of window 1 into x -- expect x: 150,50,250,350

--@ test windowrestricted
set the plugin to true
try
  put the rect of window 1 into y
catch e
end try
put e into x -- expect x: 177
try
  set the loc of window 1 to 1,1
catch e
end try
put e into x -- expect x: 177
set the plugin to false

--@ test messagebox
put the rect of the message box into r
put the width of msg into x
put x + 1 > x into y -- expect y: true
put the loc of msg into x
put x contains "," into y -- expect y: true

--@ test messageboxempty
set the rect of msg to 10,10,10,10 -- expect error: 66

--@ test messageboxnoto
set the rect of msg 10,10,20,20 -- expect error: 7
