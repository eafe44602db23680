-- cut, copy, paste and clear of objects and text, and the clipboard
-- functions that read what they left.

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

on deleteButton
  global trail
  put the short name of the target & "," after trail
  -- a handler that deletes parts stops the cut or clear that sent it
  if the short name of the target is "stopper" then clear card button "OK"
end deleteButton

on newFieldObject n, i, k
  global announced
  put k && i & "," after announced
end newFieldObject

-- "ab", a text link to x showing "go", "cd", a 20 by 10 picture, "ef", the
-- picture again; chars a to b copied and pasted at the end. Answers
-- the number of object characters, the field's objects (kind, id, a link's
-- target and text) and the objects the paste announced.
function pastedcopy a, b
  global announced
  put "{\pict\pngblip 89504e470d0a1a0a0000000d49484452000000140000000a08020000003b37e9b10000001449444154789c636060f84f011ad53caa99000200a2b6c73989d0bfcc0000000049454e44ae426082}" into pic
  put "{\rtf1\mac ab{\field{\*\fldinst HYPERLINK " & quote & "x" & quote & "}{\fldrslt go}}cd" & pic & "ef" & pic & "}" into r
  set the allowObjects of card field "Log" to true
  set the rtfText of card field "Log" to r
  put empty into announced
  select char a to b of card field "Log"
  copy
  select after text of card field "Log"
  paste
  put 0 into marks
  repeat with i = 1 to the number of chars of card field "Log"
    if charToNum(char i of card field "Log") is 1 then add 1 to marks
  end repeat
  set the itemDelimiter to tab
  put empty into found
  repeat with i = 1 to the number of lines of the objects of card field "Log"
    put line i of the objects of card field "Log" into o
    put item 1 of o && item 3 of o into e
    if item 5 of o is not empty then put " " & item 5 of o & "/" & item 6 of o after e
    put e & "," after found
  end repeat
  return marks & "|" & found & "|" & announced
end pastedcopy

--@ test copypaste
copy card button "OK"
put the clipBoard into x -- expect x: objects
put clipBoard(objects, number) into x -- expect x: 1
put line 1 of clipBoard(object, 1) into x
put the scrapFlavors into x -- expect x: PICT
put the number of card buttons into x -- expect x: 2
choose pointer tool
paste
put the number of card buttons into x -- expect x: 3
-- ID 5 is taken on this card, so the copy gets the next free one
put the id of last card button into x -- expect x: 100
put the short name of last card button into x -- expect x: OK
paste
put the id of last card button into x -- expect x: 101
put the clipBoard into x -- expect x: objects

--@ test freeids
copy card button "OK"
clear card button "OK"
put the number of card buttons into x -- expect x: 1
choose pointer tool
paste objects
-- the copy keeps its ID where it is free
put the id of last card button into x -- expect x: 5

--@ test cutmessages
global trail
put empty into trail
cut card button "OK"
put trail into x -- expect x: OK,
put the number of card buttons into x -- expect x: 1
put the clipBoard into x -- expect x: objects
set the lockMessages to true
put empty into trail
cut card button 1
put trail into x -- expect x: 
put the number of card buttons into x -- expect x: 0

--@ test stoppedcut
global trail
set the name of card button 2 to "stopper"
put empty into trail
cut card button "stopper"
-- the handler deleted another part: the stopper stays, the copy too
put trail into x -- expect x: stopper,OK,
put the short name of card button 1 into x -- expect x: stopper
put the number of card buttons into x -- expect x: 1
put clipBoard(objects, number) into x -- expect x: 1

--@ test backgroundfirst
choose pointer tool
select background button "Go"
copy card button "OK"
put clipBoard(objects, number) into x -- expect x: 1
put the number of card buttons into x -- expect x: 2

--@ test centring
copy card button "OK"
put the rect of card button "OK" into r
choose pointer tool
set the rect of card button "OK" to 5000,5000,5050,5020
copy card button "OK"
paste
-- far outside the card: centred in the window's interior
put item 1 of the rect of last card button < 5000 into x -- expect x: true
put (item 3 of the rect of last card button) - (item 1 of the rect of last card button) into x -- expect x: 50

--@ test text
put "hello world" into card field "Log"
select word 2 of card field "Log"
copy
put the clipBoard into x -- expect x: text
put clipBoard(text) into x -- expect x: world
put item 1 of the scrapFlavors into x -- expect x: TEXT
select after text of card field "Log"
paste
put card field "Log" into x -- expect x: hello world world
select word 1 of card field "Log"
cut text
put card field "Log" into x -- expect x: world world
put clipBoard(text) into x -- expect x: hello
cut empty
put the clipBoard into x -- expect x: empty
put clipBoard(text) into x -- expect x: 

--@ test loneobject
-- "ab", a 20 by 10 picture, "cd"
set the allowObjects of card field "Log" to true
put "{\rtf1\mac ab{\pict\pngblip 89504e470d0a1a0a0000000d49484452000000140000000a08020000003b37e9b10000001449444154789c636060f84f011ad53caa99000200a2b6c73989d0bfcc0000000049454e44ae426082}cd}" into r
set the rtfText of card field "Log" to r
put the number of chars of card field "Log" into x -- expect x: 5
-- the picture alone goes out as the picture, and becomes a clipboard object
select char 3 to 3 of card field "Log"
copy
put the scrapFlavors into x -- expect x: PICT
put the clipBoard into x -- expect x: objects
put clipBoard(objects, number) into x -- expect x: 1
-- with text around it, the text flavors
select char 2 to 3 of card field "Log"
copy
put item 1 to 3 of the scrapFlavors into x -- expect x: TEXT,styl,FISH
put the clipBoard into x -- expect x: text

--@ test flavorbyteorder
-- the text engine's flavors read as the clipboard holds them: big-endian
-- (the font table's third word is its entry count), and pasting still reads
-- them back
put "hello world" into card field "Log"
select word 2 of card field "Log"
copy
put 0 into n
repeat with i = 1 to the number of items of the scrapFlavors
  if item i of the scrapFlavors is "FISH" then put i into n
end repeat
put n > 0 into x -- expect x: true
put clipBoard(scrapFlavor, n) into fish
put empty into x
repeat with i = 9 to 12
  put charToNum(char i of fish) & "," after x
end repeat
put x into x -- expect x: 0,0,0,1,
select after text of card field "Log"
paste
put card field "Log" into x -- expect x: hello world world

--@ test cleartext
put "abc def" into card field "Log"
select word 1 of card field "Log"
clear text
-- the engine's smart cut takes the space with the word
put card field "Log" into x -- expect x: def

--@ test forms
put outcome("cut objects now") into x -- expect x: error 2
put outcome("paste text now") into x -- expect x: error 2
put outcome("clear result now") into x -- expect x: error 2
put outcome("cut card button 1 now") into x -- expect x: error 19
put outcome("cut card nonesuch") into x -- expect x: error 2
put outcome("copy background " & quote & "A" & quote) into x -- expect x: error 2
put outcome("paste nonsense") into x -- expect x: error 2
put outcome("paste text without style") into x -- expect x: ok
put outcome("cut objects") into x -- expect x: ok
put outcome("delete text now") into x -- expect x: error 2
get 1 + 1
clear result
put the result into x -- expect x: 

--@ test othercard
go to card 2
cut card button "OK" of card 1
put the clipBoard into x -- expect x: objects
put the number of card buttons of card 1 into x -- expect x: 1
go to card 1
choose pointer tool
paste
put the short name of last card button into x -- expect x: OK

--@ test textgraphicheight
-- the text graphic being edited keeps fitting its text as typing does
choose draw text tool
drag from 50,150 to 200,150
type "one" & return & "two" & return & "three"
put the rect of last card graphic into threelines
select text of last card graphic
cut
put the rect of last card graphic into nolines
put item 4 of nolines < item 4 of threelines into x -- expect x: true
paste
put the rect of last card graphic is threelines into x -- expect x: true
select text of last card graphic
clear
put the rect of last card graphic is nolines into x -- expect x: true

--@ test pastewithoutstyle
put "hello world abc" into card field "Log"
set the textStyle of word 2 of card field "Log" to bold
select word 2 of card field "Log"
copy
-- after the plain "abc": without style the text takes the style there
select after text of card field "Log"
paste text without style
put the textStyle of char 17 to 21 of card field "Log" into x -- expect x: plain
select after text of card field "Log"
paste text
put the textStyle of char 23 to 27 of card field "Log" into x -- expect x: bold
put card field "Log" into x -- expect x: hello world abc world world

--@ test pastedparagraphs
-- a whole paragraph pasted at the start of another brings its alignment
-- into a field that allows objects
set the allowObjects of card field "Log" to true
put "A" & return & "B" & return & "C" into card field "Log"
set the textAlign of line 2 of card field "Log" to center
select char 3 to 4 of card field "Log"
copy
select before char 5 of card field "Log"
paste
put line 3 of card field "Log" && the textAlign of line 3 of card field "Log" into x -- expect x: B center
put line 4 of card field "Log" && the textAlign of line 4 of card field "Log" into x -- expect x: C left
-- pasted inside a paragraph, it leaves that paragraph its own alignment
select after char 1 of card field "Log"
paste
put line 1 of card field "Log" && the textAlign of line 1 of card field "Log" into x -- expect x: AB left
-- a field that allows no objects takes no paragraph formats from a paste
set the allowObjects of card field "Log" to false
put "A" & return & "B" & return & "C" into card field "Log"
set the textAlign of line 2 of card field "Log" to center
select char 3 to 4 of card field "Log"
copy
select before char 5 of card field "Log"
paste
put line 3 of card field "Log" && the textAlign of line 3 of card field "Log" into x -- expect x: B left

--@ test pastedobjects
-- Every object character pasted holds an object: a text link comes back as
-- a link, pictures as new pictures, whatever else the range holds.
put pastedcopy(1, 2) into x -- expect x: 3|HLnk 100 x/go,PICT 101,PICT 102,|
put pastedcopy(2, 4) into x -- expect x: 4|HLnk 100 x/go,PICT 101,PICT 102,HLnk 103 x/go,|
put pastedcopy(1, 9) into x -- expect x: 6|HLnk 100 x/go,PICT 101,PICT 102,HLnk 103 x/go,PICT 104,PICT 105,|PICT 104,PICT 105,
put pastedcopy(5, 9) into x -- expect x: 5|HLnk 100 x/go,PICT 101,PICT 102,PICT 103,PICT 104,|PICT 103,PICT 104,
-- the link alone goes out as itself
put pastedcopy(3, 3) into x -- expect x: 4|HLnk 100 x/go,PICT 101,PICT 102,HLnk 103 x/go,|
