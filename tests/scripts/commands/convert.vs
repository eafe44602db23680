-- convert: the forms, their combinations, the readings of dates and times,
-- and the errors.

--@ world objects

--@ script card
function outcome s
  put "1/1/2000" into d
  try
    do s
  catch e
    return "error" && e
  end try
  return "ok"
end outcome

--@ test items
put 0 into d
convert d to seconds
put d into x -- expect x: 0
put 86400 into d
convert d to dateItems
put d into x -- expect x: 1904,1,2,0,0,0,7
put "2026,12,13,10,30,0,1" into d
convert d to dateItems
put d into x -- expect x: 2026,12,13,10,30,0,1
put "2026,12,13,10,30,0,5" into d
convert d to dateItems
put d into x -- expect x: 2026,12,13,10,30,0,1
put "2026,12,13,10,30,0,0" into d
convert d to seconds
put d into x -- expect x: 2026,12,13,10,30,0,0
put the result into x -- expect x: Invalid date.
put "2026,12,13,10,30,0,1" & return & return & "  " into d
convert d to seconds
put d into x -- expect x: 3880002600
put "2026,13,1,0,0,0,1" into d
convert d to dateItems
put d into x -- expect x: 2027,1,1,0,0,0,6

--@ test forms
put "2026,12,13,10,30,5,1" into d
put d into e
convert e to date
put e into x -- expect x: 12/13/26
put d into e
convert e to long date and long time
put e into x -- expect x: Sunday, December 13, 2026 10:30:05 AM
put d into e
convert e to abbr date and time
put e into x -- expect x: Sun, Dec 13, 2026 10:30 AM
put d into e
convert e to short time
put e into x -- expect x: 10:30 AM
put d into e
convert e to abbreviated time
put e into x -- expect x: 10:30 AM
put d into e
convert e to dateItems and seconds
put e into x -- expect x: 2026,12,13,10,30,5,1 3880002605

--@ test readings
put "12/13/26" into d
convert d to dateItems
put d into x -- expect x: 2026,12,13,0,0,0,1
put "Sunday, December 13, 2026 10:30:05 AM" into d
convert d to dateItems
put d into x -- expect x: 2026,12,13,10,30,5,1
put "Sun, Dec 13, 2026 10:30 PM" into d
convert d to dateItems
put d into x -- expect x: 2026,12,13,22,30,0,1
put "13 December 2026 14:05" into d
convert d to dateItems
put d into x -- expect x: 2026,12,13,14,5,0,1
put "2026-12-13" into d
convert d to dateItems
put d into x -- expect x: 2026,12,13,0,0,0,1
put "12/13/2026" & return into d
convert d to dateItems
put d into x -- expect x: 2026,12,13,0,0,0,1
put "10:30" into d
convert d to dateItems
put the date into t
convert t to dateItems
put item 1 to 3 of t & ",10,30,0" = item 1 to 6 of d into x -- expect x: true
put "2/30/2026" into d
convert d to seconds
put the result into x -- expect x: Invalid date.
put "25:10" into d
convert d to seconds
put the result into x -- expect x: Invalid date.
put "12/13/26 tomorrow" into d
convert d to seconds
put d into x -- expect x: 12/13/26 tomorrow
put the result into x -- expect x: Invalid date.

--@ test out of range
-- Numbers of seconds and date items a date cannot hold are no date: the
-- container keeps its text and the result says so.
put "99999999999999999999" into d
convert d to seconds
put d into x -- expect x: 99999999999999999999
put the result into x -- expect x: Invalid date.
put "9223372036854775807" into d
convert d to long date
put d into x -- expect x: 9223372036854775807
put the result into x -- expect x: Invalid date.
put "99999,1,1,0,0,0,1" into d
convert d to seconds
put d into x -- expect x: 99999,1,1,0,0,0,1
put the result into x -- expect x: Invalid date.

--@ test errors
put empty into d
convert d to date
put the result into x -- expect x: Invalid date.
put "1/1/2000" into d
put outcome("convert d into date") into x -- expect x: error 7
put outcome("convert d to fortnights") into x -- expect x: error 2
put outcome("convert d to date and time and seconds") into x -- expect x: error 2
put outcome("convert d to date time") into x -- expect x: error 2
put outcome("convert d to") into x -- expect x: error 2

--@ test field
put "2026,12,13,10,30,5,1" into card field "Log"
convert card field "Log" to long date
put card field "Log" into x -- expect x: Sunday, December 13, 2026
put "a" & return & "86400" into card field "Log"
convert line 2 of card field "Log" to dateItems
put card field "Log" into x -- expect x: a\r1904,1,2,0,0,0,7
