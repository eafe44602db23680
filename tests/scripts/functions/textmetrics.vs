-- The text metric functions of fields and text graphics.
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

--@ test heightsum
put empty into card field "Log"
put textHeightSum(card field "Log") into e
put "a" into card field "Log"
put the textHeightSum of card field "Log" into h1
put e = h1 into x -- expect x: true
put "a" & return & "b" & return & "c" into card field "Log"
put textHeightSum of card field "Log" into h3
put h3 = 3 * h1 into x -- expect x: true

--@ test widthmax
put "ab" into card field "Log"
put textHeightSum(card field "Log") into h1
put textWidthMax(card field "Log") into w1
put "abab" into card field "Log"
put textWidthMax(card field "Log") - 1 into w2
put w2 = 2 * (w1 - 1) into x -- expect x: true
-- a paragraph that wraps in the 80-pixel field still counts on one line
put "abababababababababababababababababababababababababababababab" into card field "Log"
put textWidthMax(card field "Log") > 80 into x -- expect x: true
put textHeightSum(card field "Log") > h1 into x -- expect x: true

--@ test margins
-- the normal margins, each one more than the text is inset
put textMargins(card field "Log") into x -- expect x: 4,2,4,2
set the style of card field "Log" to scrolling
put textMargins(card field "Log") into x -- expect x: 4,2,19,2
set the style of card field "Log" to list
-- a list's margins outside the text tool, one less than its text margins
put textMargins(card field "Log") into x -- expect x: 2,-2,2,2

--@ test refused
put outcome("textHeightSum(card button 1)") into x -- expect x: error 133
put outcome("textWidthMax(card graphic " & quote & "Line" & quote & ")") into x -- expect x: error 133
put outcome("textMargins(card button 1)") into x -- expect x: error 133
put outcome("the textMargins card field 1") into x -- expect x: error 5
