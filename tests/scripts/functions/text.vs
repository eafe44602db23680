-- The functions of one argument: forms, conversions, tests and digests.
-- Digests, Base64 and escapes are checked against md5sum, base64 and
-- Python's urllib.parse.quote(safe="~") and unquote.


--@ script card
function outcome s
  try
    get value(s)
  catch e
    return "error" && e
  end try
  return "ok" && it
end outcome

function pair p1, p2
  return param(0) & "|" & param(1) & "|" & param(2) & "|" & param(5)
end pair

--@ test forms
put the upper of "ab" & "c" into x -- expect x: ABc
put upper of "ab" & "c" into x -- expect x: ABc
put upper("ab") & "c" into x -- expect x: ABc
put outcome("the upper " & quote & "a" & quote) into x -- expect x: error 5
put outcome("upper " & quote & "a" & quote) into x -- expect x: error 49
put outcome("the upper") into x -- expect x: error 5
put the length of "hello" into x -- expect x: 5
put len("") into x -- expect x: 0

--@ test codes
put charToNum("") into x -- expect x: 0
put charToNum("A") into x -- expect x: 65
put charToNum(numToChar(200)) into x -- expect x: 200
put numToChar(321) into x -- expect x: A
put charToNum(numToChar(-1)) into x -- expect x: 255
put outcome("numToChar(" & quote & "x" & quote & ")") into x -- expect x: error 13

--@ test cases
put upper("abc" & numToChar(138)) = "ABC" & numToChar(138) into x -- expect x: true
put charToNum(char 4 of upper("abc" & numToChar(138))) into x -- expect x: 138
put lower("ABC def") into x -- expect x: abc def
put title("hello  WORLD") into x -- expect x: Hello  world
put title(" ab") into x -- expect x:  AB
put title("one two") into x -- expect x: One Two
put title("") into x -- expect x: 

--@ test hex
put stringToHex("Jk") into x -- expect x: 4A6B
put hexToString("4a 6B") into x -- expect x: Jk
put hexToString("4") into x -- expect x: 
put hexToString("414") into x -- expect x: A
put hexToString(stringToHex(numToChar(0) & numToChar(255))) = numToChar(0) & numToChar(255) into x -- expect x: true
put outcome("hexToString(" & quote & "4G" & quote & ")") into x -- expect x: error 209

--@ test base64
put encode("Hello, World!") into x -- expect x: SGVsbG8sIFdvcmxkIQ==
put encode("ab") into x -- expect x: YWI=
put decode("SGVsbG8sIFdvcmxkIQ==") into x -- expect x: Hello, World!
put decode("YWJj" & return & "ZGVm") into x -- expect x: abc
put decode(encode("")) into x -- expect x: 
-- a last group the text leaves short is read on past the character that
-- ends it: one or two characters into the group give one byte, and a run one
-- character into its group gives two when what follows the end is Base64
put stringToHex(decode("Q")) into x -- expect x: 44
put stringToHex(decode("Q=")) into x -- expect x: 44
put stringToHex(decode("Q=A")) into x -- expect x: 4400
put stringToHex(decode("Q-Z")) into x -- expect x: 4406
put stringToHex(decode("QUJDR=A")) into x -- expect x: 4142434400
put stringToHex(decode("QQ=A")) into x -- expect x: 41
put stringToHex(decode("QUJ=A")) into x -- expect x: 4142

--@ test digest
put digest("") into x -- expect x: d41d8cd98f00b204e9800998ecf8427e
put digest("abc") into x -- expect x: 900150983cd24fb0d6963f7d28e17f72
put digest("message digest") into x -- expect x: f96b697d7cb7938d525a2f31aaf161d0

--@ test tests
put isNumber(" 12.5 ") into x -- expect x: true
put isNumber("") into x -- expect x: false
put isNumber("12a") into x -- expect x: false
put isReservedWord("put") into x -- expect x: true
put isReservedWord("myVar") into x -- expect x: false
put isReservedWord("") into x -- expect x: false
put isReservedWord("1abc") into x -- expect x: true

--@ test url
put urlEncode("a b&c/d~e-f.g_h") into x -- expect x: a%20b%26c%2Fd~e-f.g_h
put urlEncode("caf" & numToChar(142)) into x -- expect x: caf%C3%A9
put urlDecode("caf%C3%A9+x") = "caf" & numToChar(142) & "+x" into x -- expect x: true
put urlDecode("a%20b") into x -- expect x: a b
put urlDecode("a%FFb") into x -- expect x: a%FFb
put the result into x -- expect x: The text is not valid UTF-8.
put outcome("urlDecode(" & quote & "%E4%B8%AD" & quote & ")") into x -- expect x: error 237

--@ test value
put value("3*4") into x -- expect x: 12
put value("3*4 apples") into x -- expect x: 3*4 apples
put value("") into x -- expect x: 
put value("   ") into x -- expect x: 
try
  put value("1+") into y
catch e
end try
put e into x -- expect x: 2

--@ test random
put random(0) into x -- expect x: 1
put random(1) into x -- expect x: 1
put random(6) into r
put r >= 1 and r <= 6 into x -- expect x: true
put outcome("random(-1)") into x -- expect x: error 2

--@ test params
put pair("a", "b") into x -- expect x: pair|a|b|
put outcome("param(-1)") into x -- expect x: error 2

--@ test merge
put 7 into n
put merge("The total is [[n + 7]]") into x -- expect x: The total is 14
put merge("Sum: [[1+2]]") into x -- expect x: Sum: 3
put merge("[[`word`]]") into x -- expect x: word
put merge("a [[no such words]] b") into x -- expect x: a [?no such words?] b
put merge("[[ [[1]] + 1 ]]") into x -- expect x: 2
put merge("x [[y") into x -- expect x: x [[y
put merge("say `hi`") into x -- expect x: say "hi"
put merge("[a] ]] [[2*3]]") into x -- expect x: [a] ]] 6
put "[[1]]" into v
put merge("[[v]]") into x -- expect x: [[1]]

--@ test midi
put midiNameToNum("acoustic grand piano") into x -- expect x: 1
put midiNameToNum("Standard Kit") into x -- expect x: 16385
put midiNameToNum("Orchestra Kit") into x -- expect x: 16433
put midiNameToNum("no such thing") into x -- expect x: 0
put midiNumToName(41) into x -- expect x: Violin
put midiNumToName(16385) into x -- expect x: Standard Kit

--@ test paths
put hfsToPosix("Linux:tmp:a") into x -- expect x: /tmp/a
put posixToHFS("/tmp/a") into x -- expect x: Linux:tmp:a
put supportsExclusiveFileAccess("Linux") into x -- expect x: true
put outcome("supportsExclusiveFileAccess(empty)") into x -- expect x: error 186
put outcome("supportsExclusiveFileAccess(" & quote & "NoVolume" & quote & ")") into x -- expect x: error 186
put outcome("audioTrackInfo(1)") into x -- expect x: error 124

--@ test replace
put replace("a-b-c", "-", "+") into x -- expect x: a+b+c
put replace("a-b-c", "-", "+", 0, 1) into x -- expect x: a+b-c
put replace("a-b-c", "-", "+", 2) into x -- expect x: a-b+c
put replace("a-b-c", "-", "+", 0, 0) into x -- expect x: a+b+c
put replace("aaa", "a", "aa") into x -- expect x: aaaaaa
put replace("abc", "", "x") into x -- expect x: abc
put replace("Abc", "a", "x") into x -- expect x: Abc
put replace("", "a", "x") into x -- expect x: 
put replace("a-b", "-", "") into x -- expect x: ab
put outcome("replace(" & quote & "a" & quote & ")") into x -- expect x: error 39
put outcome("replace(1, 2)") into x -- expect x: error 39
put outcome("replace(1, 2, 3, " & quote & "x" & quote & ")") into x -- expect x: error 13
put outcome("replace of 1") into x -- expect x: error 49

