# The text is split into a list of lines once; each pass takes word 5 of line i.
proc bench {} {
    set s ""
    for {set i 1} {$i <= 10000} {incr i} { append s "This is line number $i\n" }
    set lines [split $s "\n"]
    for {set i 1} {$i <= 10000} {incr i} {
        set it [lindex [split [lindex $lines [expr {$i - 1}]] " "] 4]
    }
}
