-- grab with the mouse button up: the command ends at once, after placing a
-- part inside its rectangle. Every part of the world is 80 by 20 at 0,0.

--@ world objects


--@ test forms
grab
grab within 0,0,0,0
grab within 10,10,200,200
grab card button "OK" with message
grab card button "OK" with msg within 0,0,400,400
grab card 1
put "done" into x -- expect x: done

--@ test narrower
grab card button "OK" within 10,10,50,100
move card button "OK" relative 0,0 into x -- expect x: 30,20

--@ test emptywithpart
grab card button "OK" within 0,0,0,0 -- expect error: 66

--@ test badrect
-- A rectangle is read as every rectangle of a statement is.
grab within 1,2,3 -- expect error: 39

--@ test badpartrect
grab card button "OK" within 1,2,3 -- expect error: 39

--@ test viewwords
grab within 0,0,10,10 now -- expect error: 19

--@ test partwords
grab card button "OK" within 0,0,100,100 now -- expect error: 19
