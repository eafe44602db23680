-- The system and environment words: versions, the environment, the
-- project file's constants, exists, hasMemory, shell and diskSpace.

--@ world objects
--@ consent

--@ script card
function outcome s
  try
    get value(s)
  catch e
    return "error" && e
  end try
  return "ok:" & it
end outcome

--@ test versions
put the version into x -- expect x: Velmora 4.73 Player
put version() into x -- expect x: Velmora 4.73 Player
put the version of this project into x -- expect x: Velmora 2.6
put outcome("the version(") into x -- expect x: error 8
put outcome("diskSpace(card 1)") into x -- expect x: error 2
put the systemVersion into x -- expect x: 10.60
put systemVersion(long) into x -- expect x: 10.6.0
put the quickTimeVersion into x -- expect x: 7.73
put carbonVersion() into x -- expect x: 1.60
put the soundMgrVersion into x -- expect x: 3.80
put the environment into x -- expect x: Velmora Player
put the soundDevices into x -- expect x: none
put the platform into x -- expect x: Macintosh
put the projectFileType & the projectFileCreator & the projectFileExtension into x -- expect x: MDOxZIZi.vl45
put the processorCount > 0 into x -- expect x: true
put the stackSpace > 0 and the heapSpace > 0 into x -- expect x: true
-- Both read the same volume; other programs may write to it between the two reads.
put the diskSpace > 0 and abs(the diskSpace of this project - the diskSpace) < 52428800 into x -- expect x: true
put last char of the application is not ":" and last char of the applPath is ":" into x -- expect x: true

--@ test exists
put exists(card 3) into x -- expect x: true
put exists(card 9) into x -- expect x: false
put exists(card field "Log") into x -- expect x: true
put 1 into v
put exists(v) into x -- expect x: true
put exists(nothere) into x -- expect x: false
put outcome("exists(a, b)") into x -- expect x: error 2
put exists(file of "Main.vl45") into x -- expect x: true
put exists(folder of "Main.vl45") into x -- expect x: false
put exists(file of "") into x -- expect x: false

--@ test memory
put hasMemory(1000) into x -- expect x: true
put the hasMemory of 1000 into x -- expect x: true
put hasMemory(card 1) into x -- expect x: true
put outcome("the hasMemory 1") into x -- expect x: error 5

--@ test shell
put shell("printf 'a\nb'") into x -- expect x: a\rb
put shell("printf 'a\nb'", raw) into x
put x = "a" & numToChar(10) & "b" into y -- expect y: true
put shell("printf 'a\nb'", 60, raw) into x
put x = "a" & numToChar(10) & "b" into y -- expect y: true
put shell("true") into x -- expect x: 
put shell("printf x", 0) into x -- expect x: 
put outcome("shell('a' 'b')") into x -- expect x: error 88
