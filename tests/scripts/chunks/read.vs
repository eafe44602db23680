-- Reading chunks: lines, items, words and characters, ranges, ordinals,
-- chunks beyond the end, and chains of chunks.

--@ test lines
put "one" & return & "two" & return & "three" into s
put line 2 of s into x -- expect x: two
put line 2 to 3 of s into x -- expect x: two\rthree
put line 3 to 2 of s into x -- expect x: three
put the last line of s into x -- expect x: three
put the second line of s into x -- expect x: two
put line 7 of s into x -- expect x:
put line 0 of s into x -- expect x:
put s & return into t
put the last line of t into x -- expect x: three
put "a" & return & return & "c" into u
put line 2 of u into x -- expect x:
put line 3 of u into x -- expect x: c

--@ test items
put "a,b,c,d" into s
put item 3 of s into x -- expect x: c
put item 2 to 3 of s into x -- expect x: b,c
put the middle item of s into x -- expect x: c
put the last item of "a,b," into x -- expect x: b
put "[" & item 3 of "a,b, " & "]" into x -- expect x: [ ]
put item 9 of s into x -- expect x:

--@ test words
put "one  two   three" into s
put word 2 of s into x -- expect x: two
put word 2 to 3 of s into x -- expect x: two   three
put word 5 to 3 of "a b c d e f" into x -- expect x: e
put word 2 of ("a" && quote & "b c" & quote && "d") into x -- expect x: "b c"
put the last word of s into x -- expect x: three

--@ test chars
put "abcdef" into s
put char 2 of s into x -- expect x: b
put char 2 to 4 of s into x -- expect x: bcd
put char 5 to 3 of s into x -- expect x:
put char 1 to 100 of "abc" into x -- expect x: abc
put char 4 of "abc" into x -- expect x:
put the first character of s into x -- expect x: a
put any char of empty into x -- expect x:

--@ test expressionsaschunknumbers
put "a,b,c,d,e" into s
put 2 into i
put item i of s into x -- expect x: b
put item i + 1 of s into x -- expect x: c
put item (i * 2) to i + 3 of s into x -- expect x: d,e

--@ test chains
put "a b" & return & "c d e" & return & "f" into s
put word 2 of line 2 of s into x -- expect x: d
put line 2 of word 2 of s into x -- expect x: d
put char 1 of word 3 of line 2 of s into x -- expect x: e
put word 2 of the last line of s into x -- expect x:

--@ test chunksofnumbers
put 12345 into n
put char 2 to 3 of n into x -- expect x: 23
put n + 1 into y -- expect y: 12346

--@ test itemdelimiter
set the itemDelimiter to ";"
put "a,b;c;d" into s
put item 1 of s into x -- expect x: a,b
put item 3 of s into x -- expect x: d

--@ test negativechunk
-- The text of the error says what is wrong with the number.
put errorText(6) into t -- expect t: This number is out of range: a chunk number can't be negative, and a range can't start before 1 or after its end.
put char -1 of "abc" into x -- expect error: 6

--@ test missingof
put char 1 "abc" into x -- expect error: 7

--@ test notaninteger
put char "x" of "abc" into x -- expect error: 13

--@ test loopvariablerewritten
-- The loop variable's text is rewritten in place at every pass; the lines
-- of each pass are those of its own text, never those a cut before found.
put empty into s
repeat with i = 1 to 4
  put "pass" && i && char 1 to i * 6 of "abcdefghijklmnopqrstuvwxyz" & return & "two" && i & return & return & "four" && i & "," after s
end repeat
put empty into seen
repeat for each item L in s
  put line 4 of L & line 2 of L & "/" after seen
end repeat
put seen into x -- expect x: four 1two 1/four 2two 2/four 3two 3/four 4two 4/

--@ test onechunkofavariable
-- "line n of v", n a literal or a variable holding a whole number, is cut
-- where v's text lies; "line (n) of v" reads its number as an expression and
-- cuts a working copy. The two agree over texts of every shape (short and
-- long, delimiters at the ends, empty chunks, quoted words, no text), every
-- chunk kind, numbers past the end, and after the text and the delimiter
-- change between reads.
put "a,b" & return & "c,,d" & return & return & "e f  g" & return into t1
put "x y" into t2
put quote & "q r" & quote && "s,t" & return & "  leading,  spaces  " & return & ",,," into t3
put empty into t4
put "one" & return & "two" & return & "three" & return & "four" into t5
put mismatches(t1) & mismatches(t2) & mismatches(t3) & mismatches(t4) & mismatches(t5) into x -- expect x:
put line 2 of t1 & "|" & item 3 of t1 & "|" & word 4 of t3 & "|" & char 3 of t2 & "|" & line 9 of t5 into y -- expect y: c,,d||spaces|y|
put 3 into k
put line k of t5 & "|" & item k of "a,b,c" & "|" & word k of t2 & "|" & char k of t5 into z -- expect z: three|c||e
put k / 3 + 1 into d
put line d of t5 & "|" & word d of line d of t1 into e -- expect e: two|
get item d of line d of t1
put it into f -- expect f: 
get word 1 of line k of t3
put it into r -- expect r: ,,,
get char 2 of word 1 of line 2 of t1
put it into q -- expect q: ,
get item k of line 2 of t1 & "!"
put it into o -- expect o: d!
put "five" into line 2 of t5
put line 2 of t5 & "|" & line 3 of t5 & mismatches(t5) into w -- expect w: five|three
set the itemDelimiter to "e"
put item 2 of t5 & "|" & item 3 of t5 & mismatches(t5) & mismatches(t1) into v -- expect v: \rfiv|\rthr
put "12" & return & "34" into digits
put line 2 of digits + 1 into u -- expect u: 35

function mismatches t
  put empty into bad
  repeat with k = 1 to 9
    if line k of t & "|" is not line (k) of t & "|" then put "line" && k & "," after bad
    if item k of t & "|" is not item (k) of t & "|" then put "item" && k & "," after bad
    if word k of t & "|" is not word (k) of t & "|" then put "word" && k & "," after bad
    if char k of t & "|" is not char (k) of t & "|" then put "char" && k & "," after bad
    if length(line k of t) <> length(line (k) of t) then put "length" && k & "," after bad
  end repeat
  if line 2 of t & "|" is not line (2) of t & "|" then put "literal" & "," after bad
  repeat with k = 1 to 4
    put k / 2 * 2 into half
    if line half of t & "|" is not line (half) of t & "|" then put "double" && k & "," after bad
    if word k of line 2 of t & "|" is not word (k) of line (2) of t & "|" then put "word of line" && k & "," after bad
    if line 2 of word k of t & "|" is not line (2) of word (k) of t & "|" then put "line of word" && k & "," after bad
    if char k of item 2 of line 1 of t & "|" is not char (k) of item (2) of line (1) of t & "|" then
      put "char of item of line" && k & "," after bad
    end if
    if item k of item 2 of t & "|" is not item (k) of item (2) of t & "|" then put "item of item" && k & "," after bad
  end repeat
  return bad
end mismatches

--@ test chunknumbersthatarenotwholenumbers
-- Numbers that are not whole numbers of at least 1 read as before: a zero
-- chunk is empty, a fraction is cut to its whole part, a negative number is
-- error 6, and a number held as text or as a double reads as its number.
put "a,b,c" into s
put 0 into k
put "[" & item k of s & "]" into x -- expect x: []
put "2" into k
put item k of s into y -- expect y: b
put 2.0 into k
put item k of s into z -- expect z: b
put 12345 into n
put char 2 of n into w -- expect w: 2
put 1.5 into k
put item k of s into v -- expect v: a

--@ test negativechunknumberinavariable
put -1 into k
put item k of "a,b" into x -- expect error: 6
