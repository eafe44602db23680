-- The number format in joins and comparisons; the delimiters.

-- The stand-ins every test here passes through until their subsystems arrive.

--@ test numberformat
put 1 / 4 into q
put q & "" into x -- expect x: 0.25
set the numberFormat to "0.00"
put q & "" into x -- expect x: 0.25
put 2 & "" into x -- expect x: 2.00
put 1 / 3 into q
put q & "" into x -- expect x: 0.33
put q into x -- expect x: 0.33
set the numberFormat to "00.#"
put 3.14159 & "" into x -- expect x: 03.1
put 7 & "x" into x -- expect x: 07x

--@ test numberafteratext
-- a number joined after a text, under the format, as short and long texts
set the numberFormat to "0.00"
put "n" && 1 / 3 into x -- expect x: n 0.33
put "n" & 2 into x -- expect x: n2.00
set the numberFormat to "0.######"
put "abcdefghijklmnopqrstuvwxyz012" && 5 into x -- expect x: abcdefghijklmnopqrstuvwxyz012 5
put "abcdefghijklmnopqrstuvwxyz0123" && 5 into x -- expect x: abcdefghijklmnopqrstuvwxyz0123 5
put "abcdefghijklmnopqrstuvwxyz0123" & 1 / 4 into x -- expect x: abcdefghijklmnopqrstuvwxyz01230.25
put 1 & 2 & 3.5 into x -- expect x: 123.5

--@ test loopcounterjoinedunderaformat
-- A loop counter holds a whole number: joined to a text, read as a chunk
-- number or appended, it is written under the number format like any other.
put empty into s
put empty into t
set the numberFormat to "0.00"
repeat with i = 1 to 2
  put "n" && i & comma after s
  put i & "," after t
end repeat
put s & t into x -- expect x: n 1.00,n 2.00,1.00,2.00,
set the numberFormat to "00"
repeat with i = 9 to 10
  put "n" && i & comma after s
end repeat
put s into x -- expect x: n 1.00,n 2.00,n 09,n 10,
set the numberFormat to "0.######"
repeat with i = -2147483647 to -2147483646
  put i & comma after t
end repeat
put t into x -- expect x: 1.00,2.00,-2147483647,-2147483646,

--@ test numberformatcomparisons
set the numberFormat to "0.00"
-- numbers compare as numbers, whatever the format
put 1 / 3 = 0.333333333333333 into x -- expect x: true
-- a number compared with a text that is no number compares as text
put (1 / 2) & "" into y -- expect y: 0.50
put 1 / 2 = "0.50" into x -- expect x: true
put 1 / 2 is "0.5x" into x -- expect x: false
put (1 / 2 < "0.5x") into x -- expect x: true
put "0.50" contains "50" into x -- expect x: true
put (1 / 2) contains ".50" into x -- expect x: true

--@ test itemdelimiter
set the itemDelimiter to ";"
put "a;b;c" into v
put 0 into n
repeat for each item i in v
  add 1 to n
end repeat
put n into x -- expect x: 3
put the itemDelimiter into x -- expect x: ;
checklocal
put the itemDelimiter into x -- expect x: ;
on checklocal
  put the itemDelimiter into y -- expect y: ,
  set the itemDelimiter to "/"
end checklocal

--@ test sharedelimiters
set the localDelimiters to false
set the itemDelimiter to ";"
changeit
put the itemDelimiter into x -- expect x: /
on changeit
  set the itemDelimiter to "/"
end changeit
