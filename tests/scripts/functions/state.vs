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

function listed
  return the params & "|" & the paramCount
end listed

function counted p
  put 5 into localone
  return paramCount()
end counted

function Alpha
end Alpha

on beta
end beta

--@ test errortext
put errorText(2) into x -- expect x: Can't understand this.
put the errorText of 41 into x -- expect x: No such function.
put errorText of 56 into x -- expect x: A math function failed.
put errorText(0) into x -- expect x: 
put outcome("errorText(" & quote & "x" & quote & ")") into x -- expect x: error 13
put outcome("the errorText 2") into x -- expect x: error 5
-- A call whose parenthesis the line never closes: the text says so.
put outcome("commonProps(this window") into x -- expect x: error 8
put errorText(8) into x -- expect x: A parenthesis can't go here, or it is never closed.
-- Raised by "show help" and by a new style for a line, bitmap, text, arc or
-- group graphic: nothing to do with printing.
put errorText(82) into x -- expect x: This object or this system doesn't support that.
show help -- expect error: 82

--@ test barefunction
-- A function word followed at once by an operand is a call without its
-- "of" or "(", which the function refuses; alone it stays a word.
put outcome("commonProps window 1") into x -- expect x: error 49
put outcome("commonProps") into x -- expect x: ok:commonProps
get commonProps window 1 -- expect error: 49

--@ test hierarchy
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
put scriptHierarchy(false, true) into h
put "ID 2051 of window ID 1 of project " & quote & "/test/Test.vl45" & quote & return & "beta" & return & "zeta" & return & "Alpha()" & return & "counted()" & return & "listed()" & return & "outcome()" & return & "-" & return is in h into x -- expect x: true
put "errortext" & return & "globals" & return & "hierarchy" & return & "hierarchytext" & return & "params" & return & "scriptstate" & return & "-" & return & "card" is in h into x -- expect x: true

--@ test params
put listed(1, "two") into x -- expect x: listed "1","two"|2
put listed() into x -- expect x: listed |0
put counted(1) into x -- expect x: 1

--@ test scriptstate
put the result into r
put the target into x -- expect x: card button ID 1 of card ID 2051 of window ID 1 of project "/test/Test.vl45"
put the selectedText into x -- expect x: 
put the selectedLine into x -- expect x: 
put the selectedField into x -- expect x: 
put the selectedChunk into x -- expect x: 
put the selectedLoc into x -- expect x: 
put the selectedGraphic into x -- expect x: 
put the canUndo into x -- expect x: false
put canRedo() into x -- expect x: false
put the traceIsOn into x -- expect x: false
put the traceIsOpen into x -- expect x: false
put the errorObject into x -- expect x: 
put the errorOffset into x -- expect x: 
put the pushList into x -- expect x: 
put the frontScripts into x -- expect x: 
