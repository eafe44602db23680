-- The button sends ping; the card, background, window and project pass it
-- and the shared project takes it: five handlers run for every message.
--@ card
on ping
  pass ping
end ping
--@ background
on ping
  pass ping
end ping
--@ window
on ping
  pass ping
end ping
--@ project
on ping
  pass ping
end ping
--@ shared
on ping
end ping
--@ button
on bench
  repeat with i = 1 to 100000
    ping
  end repeat
end bench
