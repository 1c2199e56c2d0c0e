# Included at configure time and by the install script: the Exec value of a menu entry.

# The Exec value that starts the program at the absolute path program, with no arguments.
# It is always quoted, so that a prefix may hold blanks and any other character: inside
# the quotes a quote, backquote, dollar sign or backslash takes a backslash, and a percent
# sign is doubled (it would start a field code); the value's own escapes then apply to the
# whole (a backslash doubled again, a newline, tab or carriage return written as \n, \t, \r).
function(trawlix_desktop_exec out program)
    set(v "${program}")
    string(REPLACE "\\" "\\\\" v "${v}")
    string(REPLACE "\"" "\\\"" v "${v}")
    string(REPLACE "`" "\\`" v "${v}")
    string(REPLACE "$" "\\$" v "${v}")
    string(REPLACE "%" "%%" v "${v}")
    set(v "\"${v}\"")
    string(REPLACE "\\" "\\\\" v "${v}")
    string(REPLACE "\n" "\\n" v "${v}")
    string(REPLACE "\t" "\\t" v "${v}")
    string(REPLACE "\r" "\\r" v "${v}")
    set(${out} "${v}" PARENT_SCOPE)
endfunction()
