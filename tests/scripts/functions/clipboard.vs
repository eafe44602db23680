-- The clipboard words and dragData: their forms and errors.
--@ script card
function outcome s
  try
    get value(s)
  catch e
    return "error" && e
  end try
  return "ok:" & it
end outcome

--@ test forms
cut empty
put the clipBoard into x -- expect x: empty
put clipBoard() into x -- expect x: empty
put clipBoard(text) into x -- expect x: 
put clipBoard(rtf) into x -- expect x: 
put clipBoard(card) into x -- expect x: 
put clipBoard(object, number) into x -- expect x: 0
put clipBoard(objects, number) into x -- expect x: 0
put clipBoard(object, 3) into x -- expect x: 
put clipBoard(scrapFlavor, number) into x -- expect x: 0
put clipBoard(scrapFlavors, 1) into x -- expect x: 
put "text" into k
put clipBoard(k) into x -- expect x: 
put the scrapFlavors into x -- expect x: 
put scrapFlavors() into x -- expect x: 
put outcome("clipBoard(" & quote & "other" & quote & ")") into x -- expect x: error 2
put outcome("clipBoard(object 1)") into x -- expect x: error 39
put outcome("clipBoard(text, 1)") into x -- expect x: error 88

--@ test drag
put dragData(1, "TEXT") into x -- expect x: 
put dragData(1, TEXT) into x -- expect x: 
put dragData(1, "hfs ", type) into x -- expect x: 
put dragData(1, "hfs ", "PATH") into x -- expect x: 
put outcome("dragData(1, " & quote & "TXT" & quote & ")") into x -- expect x: error 196
put outcome("dragData(1, " & quote & "TEXT" & quote & ", size)") into x -- expect x: error 2
put outcome("dragData of 1") into x -- expect x: error 49
put outcome("the dragData(1, TEXT)") into x -- expect x: error 49
