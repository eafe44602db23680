-- The wait command against the manual clock, which moves only while a
-- script waits: every form of the pause, the conditions and their errors.
-- The lengths of the timed waits are checked against the clock in
-- tests/commands/wait_test.cpp.


--@ script card
function bump
  global bumps
  add 1 to bumps
  return bumps
end bump

--@ test zerowaits
wait 0
wait -5 ticks
wait 0 milliseconds
wait for 0 seconds
put "back" into x -- expect x: back

--@ test badunit
wait 5 fortnights -- expect error: 2

--@ test badcount
wait "soon" -- expect error: 13

--@ test conditions
global bumps
put 0 into bumps
wait until bump() > 3
put bumps into x -- expect x: 4
put 0 into bumps
wait while bump() < 5
put bumps into x -- expect x: 5
wait while false
put "done" into y -- expect y: done
wait until true
put "done" into z -- expect z: done

--@ test notboolean
wait until 12 -- expect error: 15

--@ test extrawords
wait while false and false or true this -- expect error: 19
