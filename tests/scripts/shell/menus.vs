-- The menu commands: insert, remove, enable, disable, doMenu, popUp, protect
-- and unprotect, and the dock menu. Main's menus are "File" (New, Open,
-- Close, Quit) and "Edit" (no items).
--@ world objects

--@ script card
on itemSelect
  global picked, failpick
  if failpick is true then put 1 + "x" into failpick
  put the short name of the target after picked
end itemSelect

function outcome s
  try
    do s
  catch e
    return "error" && e
  end try
  return "ok:" & the result
end outcome

--@ test insertremove
insert menu "File"
insert menu "Edit" before menu "File"
put word 2 of line 1 of the menus & word 2 of line 2 of the menus into x -- expect x: "Edit""File"
insert menu "Edit" after menu "File"
put word 2 of line 1 of the menus & word 2 of line 2 of the menus into x -- expect x: "File""Edit"
put the visible of menu "Edit" into x -- expect x: true
remove menu "Edit"
put the number of lines of the menus into x -- expect x: 1
put the visible of menu "Edit" into x -- expect x: false
remove all menus
put the menus into x -- expect x: 

--@ test insertintoamenu
-- A menu inserted into a menu of the bar leaves its place and comes back in
-- front of the other; inserted into itself, it goes back where it was.
insert menu "File"
insert menu "Edit"
put outcome("insert menu" && quote & "Edit" & quote && "into menu" && quote & "Edit" & quote) into x -- expect x: ok:
put word 2 of line 1 of the menus & word 2 of line 2 of the menus into y -- expect y: "File""Edit"
put outcome("insert menu" && quote & "File" & quote && "into menu" && quote & "File" & quote) into z -- expect z: ok:
put word 2 of line 1 of the menus & word 2 of line 2 of the menus into a -- expect a: "File""Edit"
insert menu "Edit" into menu "File"
put word 2 of line 1 of the menus & word 2 of line 2 of the menus into b -- expect b: "Edit""File"
remove all menus

--@ test items
insert menu "File"
insert item after menu "File"
insert item into menu "File"
insert item before item 2 of menu "File"
put the number of items of menu "File" into x -- expect x: 7
put the name of item 4 of menu "File" into x -- expect x: item "Open"
remove item 1 of menu "File"
remove item 1 of menu "File"
remove item 5 of menu "File"
put the number of items of menu "File" into x -- expect x: 4
remove all menus

--@ test submenupastthelastitem
-- A submenu asked for an item past the end of its menu is attached: it
-- hangs from the menu's last item. The menu must still be in the bar.
insert menu "File"
put outcome("insert menu" && quote & "Edit" & quote && "into item 9 of menu 2") into x -- expect x: error 63
insert menu "Edit" into item 9 of menu "File"
put the number of lines of the menus into x -- expect x: 2
put word 2 of line 2 of the menus into x -- expect x: "Edit"
remove all menus

--@ test choosing
global picked
set the lockMenus to false
insert menu "File"
doMenu "close"
put picked into x -- expect x: Close
disable item "Open" of menu "File"
put the disabled of item 2 of menu "File" into x -- expect x: true
enable item 2 of menu "File"
put the disabled of item 2 of menu "File" into x -- expect x: false
disable all items of menu "File"
put the disabled of item 4 of menu "File" into x -- expect x: true
enable all items of menu "File"
disable menu "File"
put the disabled of menu "File" into x -- expect x: true
enable menu "File"
disable card button "OK"
put the disabled of card button "OK" into x -- expect x: true
enable card button "OK"
put outcome("doMenu" && quote & "Nothing" & quote) into x -- expect x: error 64
put outcome("doMenu" && quote & "About Velmora Player" & quote) into x -- expect x: error 64
-- An item's text is matched without regard to case or diacritics.
set the name of item 2 of menu "File" to "Caf" & numToChar(142)
put empty into picked
put outcome("doMenu" && quote & "CAFE" & quote) into x -- expect x: ok:
put picked is ("Caf" & numToChar(142)) into x -- expect x: true
remove all menus
set the lockMenus to true

--@ test choosingwhilelocked
-- While the menus are locked the bar is not rebuilt: doMenu and command keys
-- choose from the bar as it was last built. A menu inserted since is not
-- found until the lock ends; a choice from the old bar is mapped onto the
-- set as it is now (63 when the set has no such menu).
global picked, zedpicked
set the lockMenus to false
set the lockMenus to true
new menu "Zed"
insert menu "Zed"
insert item after menu "Zed"
set the name of item 1 of menu "Zed" to "Open"
set the script of item "Open" of menu "Zed" to "on itemSelect" & return & "global zedpicked" & return & "put the short name of the target after zedpicked" & return & "end itemSelect"
set the commandChar of item "Open" of menu "Zed" to "J"
put outcome("doMenu" && quote & "open" & quote) into x -- expect x: error 64
type "j" with cmdKey
put zedpicked & "|" & picked into x -- expect x: |
set the lockMenus to false
doMenu "open"
put zedpicked & "|" & picked into x -- expect x: Open|
type "j" with cmdKey
put zedpicked into x -- expect x: OpenOpen
-- The bar built before the lock holds File alone; Zed now comes before it
-- in the set, and File's items are taken as Zed's, which has one.
remove all menus
insert menu "File"
set the lockMenus to true
insert menu "Zed" before menu "File"
put empty into zedpicked
put outcome("doMenu" && quote & "Open" & quote) into x -- expect x: ok:
put outcome("doMenu" && quote & "Close" & quote) into x -- expect x: ok:
put picked & "|" & zedpicked into x -- expect x: |
set the menuSet to 2
put outcome("doMenu" && quote & "Close" & quote) into x -- expect x: error 63
put the lockMenus into x -- expect x: true
set the menuSet to 1
set the lockMenus to false
doMenu "Close"
put picked & "|" & zedpicked into x -- expect x: Close|
remove all menus
set the lockMenus to true

--@ test typedcommandkey
-- A command key typed by a script chooses the item, and an error in the
-- item's message ends the "type" command with that error.
global picked, failpick
set the lockMenus to false
insert menu "File"
set the commandChar of item "Close" of menu "File" to "K"
put empty into picked
type "k" with cmdKey
put picked into x -- expect x: Close
put true into failpick
put outcome("type" && quote & "k" & quote && "with cmdKey") into x -- expect x: error 9
put false into failpick
put outcome("type" && quote & "k" & quote && "with cmdKey") into x -- expect x: ok:
remove all menus
set the lockMenus to true

--@ test errors
insert menu "File"
put outcome("insert menu" && quote & "Nope" & quote) into x -- expect x: error 63
put outcome("insert menu" && quote & "Edit" & quote && "after menu 2") into x -- expect x: error 63
put outcome("insert menu" && quote & "Edit" & quote && "before item 2 of menu 1") into x -- expect x: error 114
put outcome("insert menu 1 into item 2 of menu 1") into x -- expect x: error 113
put outcome("insert menu 2 as help now") into x -- expect x: error 19
put outcome("insert menu 2 as card") into x -- expect x: error 2
put outcome("insert card button 1") into x -- expect x: error 2
put outcome("remove all cards") into x -- expect x: error 2
put outcome("remove all menus now") into x -- expect x: error 19
put outcome("remove all menus of this card") into x -- expect x: error 2
put outcome("enable menu 1 now") into x -- expect x: error 59
put outcome("enable all items of card button 1") into x -- expect x: error 2
put outcome("enable this card") into x -- expect x: error 2
put outcome("popUp menu 1 10,10") into x -- expect x: error 76
put outcome("protect menus") into x -- expect x: error 2
put outcome("insert item after item 9 of menu 1") into x -- expect x: error 64
remove all menus

--@ test protect
insert menu "File"
insert menu "Edit"
put outcome("protect inserted menus now") into x -- expect x: error 19
remove menu "File"
put the result into x -- expect x: A protected menu was kept.
remove all menus
put the result into x -- expect x: A protected menu was kept.
put the number of lines of the menus into x -- expect x: 2
remove item 1 of menu "File"
put the number of items of menu "File" into x -- expect x: 4
unprotect all inserted menus of this project
remove all menus of this project
put the menus into x -- expect x: 

--@ test restricted
set the plugin to true
put outcome("insert menu 1") into x -- expect x: error 175
put outcome("remove all menus") into x -- expect x: error 175
put outcome("protect inserted menus") into x -- expect x: error 175
set the plugin to false

--@ test popups
insert menu "Edit"
popUp menu "File" at 10,10 with item 2
put the result into x -- expect x: 
put the number of lines of the menus into x -- expect x: 1
popUp menu "Edit" at 10,10
put the number of lines of the menus into x -- expect x: 1
remove all menus

--@ test dock
global picked
set the dockMenu to menu "File"
put the dockMenu into x
put x contains "menu ID 100 of" into y -- expect y: true
put outcome("set the dockMenu to menu 1 now") into x -- expect x: error 19
set the dockMenu to none
put the dockMenu & "|" into x -- expect x: menu ID 0 of |
put outcome("set the dockMenu to item 1 of menu 1") into x -- expect x: error 2
