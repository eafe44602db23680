# Deletes the first element of a list of lines until it is empty, in place
# (the list is unshared while lreplace runs).
proc bench {} {
    set n $::N
    set lines {}
    for {set i 1} {$i <= $n} {incr i} { lappend lines "This is line number $i" }
    while {[llength $lines] > 0} {
        set lines [lreplace $lines[set lines {}] 0 0]
    }
}
