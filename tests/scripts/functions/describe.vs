-- The describe function's inventories.
--@ world objects

--@ script card
function outcome s
  try
    get value(s)
  catch e
    return "error" && e
  end try
  return "ok" && it
end outcome

--@ test parts
put describe(this card, all) into x -- expect x: Button\t1\tOK\t5\rField\t1\tLog\t6\rButton\t2\t\t7\rGraphic\t1\tLine\t8\r
put describe(this card, buttons) into x -- expect x: Button\t1\tOK\t5\rButton\t2\t\t7\r
put describe(this card, "graphics of this card") into x -- expect x: Graphic\t1\tLine\t8\r
put describe(this card, fields, list) into x -- expect x: cd Field id 6\r
put describe(this background, all, list) into x -- expect x: Field id 1\rbg Button id 2\r
put describe(this background, fields) into x -- expect x: Field\t1\tNotes\t1\r

--@ test items
put describe(menu "File", all) into x -- expect x: Item\t1\tNew\t1\rItem\t2\tOpen\t2\rItem\t3\tClose\t3\rItem\t4\tQuit\t4\r
put describe(menu "File", none, list) into x -- expect x: Item id 1 of menu id 100\rItem id 2 of menu id 100\rItem id 3 of menu id 100\rItem id 4 of menu id 100\r
put describe(menu "Edit") is empty into x -- expect x: true

--@ test errors
put outcome("describe(this card x)") into x -- expect x: error 88
put outcome("describe(this card)") into x -- expect x: error 2
put outcome("describe(this card, cards)") into x -- expect x: error 2
put describe(item 9 of menu 1) is empty into x -- expect x: true

--@ test windows
put describe(window 1, cards) into x -- expect x: Card\t1\tIntro\t300\t200\rCard\t2\t\t301\t201\rCard\t3\tThird\t302\t200\rCard\t4\t\t303\t201\r
put describe(window 1, "cards of this window", list) into x -- expect x: Card id 300\rCard id 301\rCard id 302\rCard id 303\r
put describe(window 1, backgrounds) into x -- expect x: Back\t1\tA\t200\rBack\t2\t\t201\r
put describe(window 1, backgrounds, list) into x -- expect x: Bkgnd id 200\rBkgnd id 201\r
put describe(window 2, all) into x -- expect x: Card\t1\t\t310\t210\rCard\t2\t\t311\t210\rCard\t3\t\t312\t210\rBack\t1\tC\t210\r
put describe(this background, cards) into x -- expect x: Card\t1\tIntro\t300\rCard\t3\tThird\t302\r
put describe(background 2, cards, list) into x -- expect x: Card id 301\rCard id 303\r

--@ test editor
put describe(window 1, cards, editor) into x
put line 1 of x = "1       300   200  Intro" & "                   " into y -- expect y: true
put line 2 of x = "2       301   201  <Untitled>" & "              " into y -- expect y: true
set the name of card 2 to "abcdefghijklmnopqrstuvwxyz"
set the name of card 4 to "abcdefghijklmnopqrstuvw"
put describe(window 1, cards, editor) into x
put line 2 of x = "2       301   201  abcdefghijklmnopqrstuvw" & numToChar(201) into y -- expect y: true
put line 4 of x = "4       303   201  abcdefghijklmnopqrstuvw" & " " into y -- expect y: true
put the number of lines of x into y -- expect y: 4

--@ test projects
put describe(this project, windows) into x -- expect x: Wind\t1\tTools\t100\rWind\t2\t\t101\rWind\t3\tThird\t102\r
put describe(this project, menus, list) into x -- expect x: Menu id 100\rMenu id 101\r
put describe(this project, resources) is empty into x -- expect x: true
put describe(this project, all) into x -- expect x: Wind\t1\tTools\t100\rWind\t2\t\t101\rWind\t3\tThird\t102\rMenu\t1\tFile\t100\rMenu\t2\tEdit\t101\r

--@ test inventory errors
put outcome("describe(window 1, buttons)") into x -- expect x: error 2
put outcome("describe(window 1)") into x -- expect x: error 2
put outcome("describe(this project, cards)") into x -- expect x: error 2
put outcome("describe(window 1, cards, browse)") into x -- expect x: error 39
put outcome("describe(window 1, all, browse, card field 1)") into x -- expect x: error 2
put outcome("describe(window 1, cards, browse, card field 1)") into x -- expect x: error 131
put outcome("describe(card field 1, get)") into x -- expect x: error 131
put outcome("describe(card field 1, cards)") into x -- expect x: error 2
put outcome("describe(window 1, cards, list x)") into x -- expect x: error 88

--@ test objects of plain fields
put describe(card field 1, objects) is empty into x -- expect x: true
put describe(card button 1, all) is empty into x -- expect x: true
