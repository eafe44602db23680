-- Rectangle, quad and point functions.


--@ script card
function outcome s
  try
    get value(s)
  catch e
    return "error" && e
  end try
  return "ok" && it
end outcome

function sidefour
  global sidecalls
  add 1 to sidecalls
  return 4
end sidefour

--@ test rects
put "10,20,110,70" into r
put rectQuad(r) into x -- expect x: 10,20,110,20,110,70,10,70
put quadRect(rectQuad(r)) into x -- expect x: 10,20,110,70
put the rectQuad of r into x -- expect x: 10,20,110,20,110,70,10,70
put the quadRect of "0,0,5,1,3,9,-2,4" into x -- expect x: -2,0,5,9
put insetRect(r, 5, 5) into x -- expect x: 15,25,105,65
put "5,5" into p
put insetRect(r, p) into x -- expect x: 15,25,105,65
put offsetRect(r, -10, 5) into x -- expect x: 0,25,100,75
put pinRect(r, 0, 100) into x -- expect x: 10,69
put pinRect(r, 50, 30) into x -- expect x: 50,30
put pointIsInRect(r, 10, 20) into x -- expect x: true
put pointIsInRect(r, 110, 70) into x -- expect x: false
put pointIsInRect(r, 109, 69) into x -- expect x: true
put scaleRect(r, 2) into x -- expect x: -40,-5,160,95
-- Each side moves by half the change, and the new side is truncated toward
-- zero, not the distance moved: the two sides of an axis may move by
-- different whole numbers.
put scaleRect(r, 0.5) into x -- expect x: 35,32,85,57
put scaleRect(r, 1.5) into x -- expect x: -15,7,135,82
put scaleRect("0,0,11,11", 0.5) into x -- expect x: 2,2,8,8
put scaleRect("0,0,10,10", 0.33) into x -- expect x: 3,3,6,6
put scaleRect("-11,-11,0,0", 0.5) into x -- expect x: -8,-8,-2,-2
put scaleRect("0,0,100,100", 100000) into x -- expect x: -32768,-32768,32767,32767
put outcome("insetRect(" & quote & "1,2,3,4" & quote & ")") into x -- expect x: error 39
put outcome("scaleRect(" & quote & "1,2,3,4" & quote & ", 0)") into x -- expect x: error 2
put outcome("the insetRect of 1") into x -- expect x: error 49
put outcome("the rectQuad 1") into x -- expect x: error 5
put outcome("rectQuad(" & quote & "1,2,3" & quote & ")") into x -- expect x: error 39
-- A rectangle's text is data: nothing written in it is evaluated or called.
put outcome("rectQuad(" & quote & "1+1,2,3,4" & quote & ")") into x -- expect x: error 13
put outcome("rectQuad(" & quote & "1,2,3,sidefour()" & quote & ")") into x -- expect x: error 13
global sidecalls
put sidecalls into x -- expect x:
put rectQuad(" 1 , 2,3 ,4 ") into x -- expect x: 1,2,3,2,3,4,1,4

--@ test quads
put "0,0,100,0,100,100,0,100" into q
put offsetQuad(q, 5, -5) into x -- expect x: 5,-5,105,-5,105,95,5,95
put insetQuad(q, 10, 20) into x -- expect x: 10,20,90,20,90,80,10,80
put outcome("offsetQuad(" & quote & "0,0,1,1,2,2,3,3,4,4" & quote & ", 1, 1)") into x -- expect x: error 219
put outcome("offsetQuad(" & quote & "0,0,1,1,2,2,3" & quote & ", 1, 1)") into x -- expect x: error 2
put outcome("offsetQuad(" & quote & "0,0,1,0,1,1,0,1" & quote & ")") into x -- expect x: error 39
put quadRect(rotateQuad(q, "0,0,100,100", 90)) into x -- expect x: 0,0,100,100
put quadRect(rotateQuad(q, "0,0,100,100", 90, true)) into x -- expect x: 0,0,100,100
put quadRect(rotateQuad(q, "0,0,100,100", 360)) into x -- expect x: 0,0,100,100
put rotateQuad(q, "0,0,100,100", 45, true) into z
put quadRect(z) into b
put item 1 of b >= 0 and item 3 of b <= 100 into x -- expect x: true
put quadRect(skewQuad(q, "0,0,100,100", 0, 0, 0, 0)) into x -- expect x: 0,0,100,100
put skewQuad(q, "0,0,100,100", 0, 0, 0, 0, true) into x -- expect x: 0,0,100,0,100,100,0,100
put skewQuad(q, "0,0,100,100", 500, 0, 0, 0) into x -- expect x: 0,0,100,0,150,100,50,100
put outcome("rotateQuad(" & quote & "0,0,1,0,1,1,0,1" & quote & ", " & quote & "0,0,1,1" & quote & ", 9, 12)") into x -- expect x: error 15
put outcome("rotateQuad(" & quote & "0,0,1,0,1,1,0,1" & quote & ", " & quote & "0,0,1,1" & quote & ")") into x -- expect x: error 39

--@ test points
put globalLoc(10, 10) into g
put localLoc(g) into x -- expect x: 10,10
put the globalLoc of "3,4" into g
put the localLoc of g into x -- expect x: 3,4
