# Sourced by the test scripts.

fail() {
    echo "$*" >&2
    exit 1
}

# main's disassembly, one instruction a line, without the bytes; fails
# where the symbol table has no main.
main_of() {
    disassembly=$(objdump -d --no-show-raw-insn "$1" |
        awk '/^[0-9a-f]+ <main>:$/ { on = 1 } on && /^$/ { exit } on')
    [ -n "$disassembly" ] || fail "$1: no main in the symbol table"
    echo "$disassembly"
}
