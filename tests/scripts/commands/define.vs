-- define and undefine: names, letter case, the result when nothing changes,
-- the objects that keep lists, and the errors.

--@ world objects


--@ test defining
put "colour" into n
define n of card button "OK"
put the result into a -- expect a: 
define n of card button "OK"
put the result into b -- expect b: Already defined.
define "COLOUR" of card button "OK"
put the result into c -- expect c: Already defined.
undefine n of card button "OK"
put the result into d -- expect d: 
undefine "Colour" of card button "OK"
put the result into e -- expect e: Not defined.
define "a.b_c2" of card 1
define "x" of this card
undefine "x" of card 1
define "y" of background 1
define "y" of window 1
define "y" of this project
undefine "y" of this project
define "y" of this project
put the result into f -- expect f: 

--@ test zerofirst
define "0abc" of card 1 -- expect error: 18

--@ test emptyname
define "" of card 1 -- expect error: 18

--@ test hyphen
define "a-b" of card 1 -- expect error: 18

--@ test reserved
define "if" of card 1 -- expect error: 97

--@ test noof
define "x" card 1 -- expect error: 5

--@ test extra
define "x" of card 1 again -- expect error: 19

--@ test application
define "x" of the application -- expect error: 2

--@ test menus
define "flavour" of menu 1
put the result into n -- expect n: 
define "flavour" of menu "File"
put the result into n -- expect n: Already defined.
define "Flavour" of item 1 of menu 1
put the result into n -- expect n: 
define "flavour" of item 1 of menu 1
put the result into n -- expect n: Already defined.
undefine "flavour" of item 1 of menu 1
put the result into n -- expect n: 
undefine "flavour" of item 1 of menu 1
put the result into n -- expect n: Not defined.
undefine "FLAVOUR" of menu 1
put the result into n -- expect n: 

--@ test plainwordname
-- The name is an expression: a plain word that names nothing is its own
-- text, whatever follows it.
define shade of me
put the result into a -- expect a: 
define Shade of card button "OK"
put the result into b -- expect b: Already defined.
put the customProperties of me into c -- expect c: shade
undefine shade of me
put the customProperties of me into d -- expect d: 

--@ test plainwordnoof
define shade this card -- expect error: 5

--@ test plainwordundefine
undefine shade of me
put the result into n -- expect n: Not defined.

--@ test radiodata
-- A radio button made by script keeps no user property of its own; defining
-- the name its style reserves starts its control over at value 1 in the
-- range 0 to 1, and so does taking it away again.
set the style of card button "OK" to radioButton
put the userProperties of card button 1 into a -- expect a: 
put the currentValue of card button 1 && the maximumValue of card button 1 into b -- expect b: 0 2
define "radioData" of card button 1
put the result into c -- expect c: 
put the currentValue of card button 1 && the minimumValue of card button 1 && the maximumValue of card button 1 into d -- expect d: 1 0 1
set the currentValue of card button 1 to 0
undefine "radioData" of card button 1
put the currentValue of card button 1 into e -- expect e: 1
