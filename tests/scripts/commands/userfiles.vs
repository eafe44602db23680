-- Files that scripts open, read and write by name: a name found without
-- regard to case, the read and write positions of each file, the forms of
-- "at" and "until", the limit of 20 open files, and the errors of the
-- grammar. The files live in the test file's own folder.


--@ test namesignorecase
open file "notes"
put the result into x -- expect x:
write "hello" to file "notes"
read from file "NOTES" until eof
put it into x -- expect x: hello
close file "Notes"
put the result into x -- expect x:
close file "notes"
put the result into x -- expect x: File not open.

--@ test writetoemptiesfirst
open file "twice"
write "abcdef" to file "twice"
close file "twice"
open file "twice"
write "a" to file "twice"
write "a" to file "twice"
read from file "twice" until end
put it into x -- expect x: aa
write "zz" after file "twice"
read from file "twice" at 0 until end
put it into x -- expect x: aazz
close file "twice"

--@ test readpositions
open file "lines"
write "one" & return & "two" & return & "three" to file "lines"
read from file "lines" until return
put it = "one" & return into x -- expect x: true
read from file "lines" for 2
put it into x -- expect x: tw
read from file "lines" at -3 for 3
put it into x -- expect x: ree
read from file "lines" until return
put it into x -- expect x:
read from file "lines" at 4 until return
put it = "two" & return into x -- expect x: true
read from file "lines" until return
put it into x -- expect x: three
read from file "lines" at 1 until end
put length(it) into x -- expect x: 12
read from file "lines" at 0 for 100
put length(it) into x -- expect x: 13
close file "lines"

--@ test writeat
open file "places"
write "12345" to file "places"
write "ab" to file "places" at 1
write "Z" to file "places" at start
write "E" to file "places" at end
write "y" to file "places" at -2
read from file "places" until eof
put it into x -- expect x: Zab4yE
write "." to file "places"
read from file "places" at -2 for 2
put it into x -- expect x: y.
close file "places"

--@ test twentyfirst
repeat with i = 1 to 20
  open file "f" & i
end repeat
put the result into x -- expect x:
open file "f21"
put the result into x -- expect x: No more can be open at once.
close file "f20"
open file "f21"
put the result into x -- expect x:
repeat with i = 1 to 19
  close file "f" & i
end repeat
close file "f21"
put the result into x -- expect x:
close file "f21"
put the result into x -- expect x: File not open.

--@ test notopen
read from file "nothing" for 3
put the result into x -- expect x: File not open.
write "x" to file "nothing"
put the result into x -- expect x: File not open.

--@ test console
write "to the terminal" to console
put the result into x -- expect x:

--@ test nofrom
read file "x" for 3 -- expect error: 46

--@ test nofile
read from "x" for 3 -- expect error: 73

--@ test nountil
open file "g"
read from file "g" at 1 -- expect error: 74

--@ test notonechar
open file "g"
read from file "g" until "ab" -- expect error: 75

--@ test negativecount
open file "g"
read from file "g" for -1 -- expect error: 2

--@ test notoorafter
write "a" into file "g" -- expect error: 119

--@ test writenofile
write "a" to "g" -- expect error: 73

--@ test closedbyerror
-- The error that stopped the tests before closed every file.
close file "g"
put the result into x -- expect x: File not open.
