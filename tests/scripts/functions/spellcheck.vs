-- spellCheck: spelling, guesses and completions from the system's en_US
-- dictionary (its guesses are those "hunspell -a" lists), word counts,
-- ignored words of the run's spell document, learned words in the file's
-- own configuration folder, languages and the errors of the call's form.

--@ test spelling
get spellCheck(language, "en_US")
put spellCheck(spelling, "teh cat") into x -- expect x: 1,3
put spellCheck(spelling, "the cat sat") into x -- expect x:
put spellCheck(spelling "one teh") into x -- expect x: 5,7
put spellCheck(spelling, "teh cat teh", 2) into x -- expect x: 9,11
put spellCheck(spelling, "teh cat", 1, "english") into x -- expect x: 1,3
put spellCheck(spelling, "teh", 4) into x -- expect x:
put spellCheck(spelling, "teh", 99) into x -- expect x:
put spellCheck(spelling, "") into x -- expect x:
put spellCheck(words, "one two  three") into x -- expect x: 3
put spellCheck(words, "it's R2D2's dog", "English") into x -- expect x: 3
put spellCheck(grammar, "teh cat", 0) into x -- expect x:
put spellCheck(grammar, "teh cat") into x -- expect x:
put spellCheck(spelling, "teh cat", 0) into x -- expect error: 6

--@ test guesses
get spellCheck(language, "en_US")
put spellCheck(guess, "wrod") into x -- expect x: word\rrod\rtrod\rwood\rprod\rw rod
put spellCheck(guess, "teh") into x -- expect x: the\reh\rteth\rtech\rtee\rtea\rten\rter\rtel\rted\rmeh\rNeh\rt eh
put spellCheck(guess, "xx wrod yy", 4, 7) into x -- expect x: word\rrod\rtrod\rwood\rprod\rw rod
put spellCheck(guess, "xx wrod yy", "4,7") into x -- expect x: word\rrod\rtrod\rwood\rprod\rw rod
put spellCheck(guess, "wrod", 2, 9) into x -- expect x:
put spellCheck(complete, "worksh") into x -- expect x: worksheet\rworkshop\rworkshy
put spellCheck(complete, "the worksh") into x -- expect x:
put spellCheck(complete, "the worksh xx", 5, 10) into x -- expect x: worksheet\rworkshop\rworkshy
put spellCheck(complete, "wrod", 3, 2) into x -- expect error: 6

--@ test guessrange
put spellCheck(guess, "wrod", 0, 2) into x -- expect error: 6

--@ test ignored
get spellCheck(language, "en_US")
get spellCheck(reset)
put spellCheck(ignore, "teh") into x -- expect x:
put spellCheck(spelling, "teh cat", 1, "English") into x -- expect x:
put spellCheck(ignoredWords) into x -- expect x: teh
get spellCheck(reset)
put spellCheck(ignoredWords) into x -- expect x:
put spellCheck(spelling, "teh cat", 1, "English") into x -- expect x: 1,3
get spellCheck(ignoredWords, "a" & return & return & "b" & return & return)
put spellCheck(ignoredWords) into x -- expect x: a\rb
get spellCheck(reset)

--@ test learned
get spellCheck(language, "en_US")
put spellCheck(hasLearned, "qwzx") into x -- expect x: false
get spellCheck(learn, "qwzx")
put spellCheck(hasLearned, "qwzx") into x -- expect x: true
put spellCheck(spelling, "qwzx cat") into x -- expect x:
put spellCheck(learnedWords) into x -- expect x: qwzx\r
get spellCheck(unlearn, "qwzx")
put spellCheck(hasLearned, "qwzx") into x -- expect x: false
put spellCheck(spelling, "qwzx cat") into x -- expect x: 1,4
get spellCheck(learnedWords, "zyxq" & return & "caf" & numToChar(142))
put spellCheck(hasLearned, "zyxq") into x -- expect x: true
put spellCheck(hasLearned, "caf" & numToChar(142)) into x -- expect x: true
put spellCheck(learnedWords) = "zyxq" & return & "caf" & numToChar(142) & return into x -- expect x: true
get spellCheck(learn, "")
get spellCheck(learnedWords, "")

--@ test languages
put spellCheck(language, "en_US") into x -- expect x: true
put spellCheck(language) into x -- expect x: en_US
put spellCheck(language, "xx_nowhere") into x -- expect x: false
put spellCheck(english2iso, "FRENCH") into x -- expect x: fr
put spellCheck(english2iso, "new language") into x -- expect x: New Language
put "a" into longname
repeat 300
  put "b" after longname
end repeat
put the length of spellCheck(english2iso, longname) into x -- expect x: 255
put spellCheck(iso2english, "de") into x -- expect x: German
put spellCheck(iso2english, "qq") into x -- expect x: qq
put spellCheck(identifyLanguageAutomatically, "maybe") into x -- expect x: false

--@ test identification
-- The setting lasts (in the configuration folder); with en_US alone
-- installed, every text is identified as en_US.
put spellCheck(identifyLanguageAutomatically) into x -- expect x: false
put spellCheck(identifyLanguageAutomatically, true) into x -- expect x: true
put spellCheck(identifyLanguageAutomatically) into x -- expect x: true
put spellCheck(spelling, "the cat sat on teh mat") into x -- expect x: 16,18
put spellCheck(identifyLanguageAutomatically, false) into x -- expect x: true
put spellCheck(identifyLanguageAutomatically) into x -- expect x: false

--@ test grammar
-- English sentences through link-grammar: the sentence with the problem,
-- then each run of words that fits nowhere, in the sentence's terms.
put spellCheck(grammar, "The cat sat on the mat.") into x -- expect x:
put spellCheck(grammar, "This is fine. He go to the store.") into x -- expect x: 15,33\r**** 1 of 1 ****\r1,2\rThe word "He" does not fit with the rest of the sentence.\r
put spellCheck(grammar, "This are a test.", 1, "English") into x -- expect x: 1,16\r**** 1 of 1 ****\r1,8\rThe words "This are" do not fit with the rest of the sentence.\r
put spellCheck(grammar, "He go to the store. This is fine.", 3) into x -- expect x:
put spellCheck(grammar, "He go to the store.", 1, "French") into x -- expect x:

--@ test unknownword
get spellCheck(nonsense, "x") -- expect error: 2

--@ test noparen
get spellCheck of "teh" -- expect error: 49

--@ test noparenbeforeanoperationword
put spellCheck spelling -- expect error: 49

--@ test noparenbeforeanoperationwordthatisacommand
put spellCheck reset into x -- expect error: 49

--@ test noparenbeforeanoperationwordthatisaproperty
put spellCheck language, "en_US" into x -- expect error: 49

--@ test noclose
get spellCheck(spelling, "teh", 1, "English", 2) -- expect error: 88
