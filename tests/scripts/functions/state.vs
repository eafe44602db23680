-- Error texts, the handlers of the message path and the globals.

--@ script card
function outcome s
  try
    get value(s)
  catch e
    return "error" && e
  end try
  return "ok:" & it
end outcome

on zeta
end zeta

function Alpha
end Alpha

on beta
end beta

--@ test errortext
--@ standins constant
put errorText(2) into x -- expect x: Can't understand this.
put the errorText of 41 into x -- expect x: No such function.
put errorText of 56 into x -- expect x: A math function failed.
put errorText(0) into x -- expect x: 
put outcome("errorText(" & quote & "x" & quote & ")") into x -- expect x: error 13
put outcome("the errorText 2") into x -- expect x: error 5

--@ test hierarchy
--@ standins constant
put scriptHierarchy(false, true) into h
put "beta" & return & "zeta" & return & "Alpha()" is in h into x -- expect x: true
put char 1 to 2 of scriptHierarchy() into x -- expect x: <B
put scriptHierarchy() into h
put "<IAlpha" is in h into x -- expect x: true
put "(-" is in h into x -- expect x: true
put outcome("scriptHierarchy(1)") into x -- expect x: error 15
put outcome("scriptHierarchy of 1") into x -- expect x: error 49

--@ test globals
global ga, gb
put item 1 to 2 of the globals into x -- expect x: ga,gb
put item 1 to 2 of globals() into x -- expect x: ga,gb

--@ test hierarchytext
--@ standins constant
put scriptHierarchy(false, true) into h
put "ID 2051 of window ID 1 of project " & quote & "/test/Test.vl45" & quote & return & "beta" & return & "zeta" & return & "Alpha()" & return & "outcome()" & return & "-" & return is in h into x -- expect x: true
put "errortext" & return & "globals" & return & "hierarchy" & return & "hierarchytext" & return & "-" & return & "card" is in h into x -- expect x: true
