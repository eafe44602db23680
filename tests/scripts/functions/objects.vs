-- The functions of one argument that take an object reference.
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

--@ test iscontrol
put isControl(this card) into x -- expect x: false
-- card button 1 of the world is a push button, drawn as a native control
put the isControl of card button 1 into x -- expect x: true
put isControl of this card into x -- expect x: false
put outcome("isControl(card button 99)") into x -- expect x: error 11

--@ test projpath
put projPath(this card) into p
put p is not empty into x -- expect x: true
put last char of p into x -- expect x: :

--@ test polyquad
put outcome("polyQuad(this card)") into x -- expect x: error 218
put outcome("polyQuad(card graphic " & quote & "Line" & quote & ")") into x -- expect x: error 218
put outcome("the polyQuad of card button 1") into x -- expect x: error 218
put outcome("polyQuad(card graphic 99)") into x -- expect x: error 11
