-- The date and time functions: the forms, their modifiers and errors.

--@ script card
function outcome s
  try
    get value(s)
  catch e
    return "error" && e
  end try
  return "ok" && it
end outcome


--@ test forms
put the date = date() into x -- expect x: true
put the date = the short date into x -- expect x: true
put the abbr date = the abbreviated date into x -- expect x: true
put the abbrev date = the abbreviated date into x -- expect x: true
put the long date into d
put number(items of d) into x -- expect x: 3
put the time = time() into x -- expect x: true
put the time = the short time into x -- expect x: true
put the time = the abbreviated time into x -- expect x: true
put offset(":", the long time) > 0 into x -- expect x: true
put word 1 of the long time into a
put word 1 of the time into b
put length(a) - length(b) into x -- expect x: 3
put char 1 to length(b) of a = b into x -- expect x: true
put the date & "!" into d
put last char of d into x -- expect x: !
put outcome("date(1)") into x -- expect x: error 88
