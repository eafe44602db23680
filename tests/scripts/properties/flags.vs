-- Flag properties of an object that cannot be resolved. The world is
-- tests/support/objectworld.h: card 1 of window 1 holds button ID 5 "OK";
-- windows 2 and 3 are closed.

--@ world objects

--@ script project
function failure statement
  try
    do statement
  catch e
    return e
  end try
  return "none"
end failure

--@ test visibleofnoobject
-- visible knows no other object than its own forms: a reference that names
-- nothing is 2, reading or setting; a missing "of" stays 5.
put failure("put the visible of card button 99 into v") into a -- expect a: 2
put failure("set the visible of card button 99 to true") into b -- expect b: 2
put failure("set the visible of foo to true") into c -- expect c: 2
put failure("put the visible of foo into v") into d -- expect d: 2
put failure("set the visible of window" && quote & "nonesuch" & quote && "to true") into e -- expect e: 2
put failure("put the visible of window" && quote & "nonesuch" & quote && "into v") into f -- expect f: 2
put failure("put the visible into v") into g -- expect g: 5

--@ test visibleofaclosedwindow
-- A window that is there but not open reads false and is not shown.
put failure("set the visible of window 3 to true") into a -- expect a: 61
put the visible of window 3 into b -- expect b: false
put the visible of card button "OK" into c -- expect c: true

--@ test disabledofnoobject
-- disabled of anything but a part, a menu, an item or a filter goes to the
-- filter form, which wants "filter" after "of".
put failure("set the disabled of zork to true") into a -- expect a: 2
put failure("put the disabled of zork into v") into b -- expect b: 2
put failure("put the disabled of card button 99 into v") into c -- expect c: 2
put failure("set the hilite of zork to true") into d -- expect d: 16
set the disabled of card button "OK" to true
put the disabled of card button "OK" into e -- expect e: true
