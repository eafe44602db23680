# Replaces line i of the text (adding the lines that are missing), working
# on the text each time as the chunk expression does.
proc bench {} {
    set s ""
    for {set i 1} {$i <= 10000} {incr i} {
        set lines [split $s "\n"]
        while {[llength $lines] < $i} { lappend lines "" }
        lset lines [expr {$i - 1}] "This is line number $i"
        set s [join $lines "\n"]
    }
}
