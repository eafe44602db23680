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
