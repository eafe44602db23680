# Reads the lines in a scattered order: the text is split into a list once.
proc bench {} {
    set n $::N
    set s ""
    for {set i 1} {$i <= $n} {incr i} { append s "This is line number $i\n" }
    set lines [split $s "\n"]
    set k 1
    for {set i 1} {$i <= $n} {incr i} {
        set it [lindex $lines [expr {$k - 1}]]
        set k [expr {($k + 7919) % $n + 1}]
    }
}
