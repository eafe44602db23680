# Replaces line i of the text, adding the lines that are missing: the lines
# are kept as a list and joined into the text once at the end.
proc bench {} {
    set lines {}
    for {set i 1} {$i <= 10000} {incr i} {
        while {[llength $lines] < $i} { lappend lines "" }
        lset lines [expr {$i - 1}] "This is line number $i"
    }
    set s [join $lines "\n"]
}
