# fish completion for translitor
# SPDX-License-Identifier: GPL-3.0-or-later
# translitor filters standard input; with --in-place its operands are the
# files it converts.

complete -c translitor -f
complete -c translitor -n '__fish_contains_opt -s i in-place' -F
complete -c translitor -s i -l in-place -d 'Convert each FILE in place'
complete -c translitor -l po -d 'Input is a PO file: convert its translations'
complete -c translitor -s h -l help -d 'Print the help and exit'
complete -c translitor -s V -l version -d 'Print the version and exit'
