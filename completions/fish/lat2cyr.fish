# fish completion for lat2cyr
# SPDX-License-Identifier: GPL-3.0-or-later
# lat2cyr filters standard input; with --in-place its operands are the files
# it converts. --dictionary takes a file name.

complete -c lat2cyr -f
complete -c lat2cyr -n '__fish_contains_opt -s i in-place' -F
complete -c lat2cyr -s i -l in-place -d 'Convert each FILE in place'
complete -c lat2cyr -l po -d 'Input is a PO file: convert its translations'
complete -c lat2cyr -l xml -d 'Input is XML or HTML: keep its markup'
complete -c lat2cyr -l man -d 'Input is a manual page: keep its requests'
complete -c lat2cyr -l keep-acronyms -d 'Keep words in capitals Latin'
complete -c lat2cyr -l keep-english -d 'Keep English words Latin'
complete -c lat2cyr -l dictionary -r -F -d 'Add the entries of FILE'
complete -c lat2cyr -s h -l help -d 'Print the help and exit'
complete -c lat2cyr -s V -l version -d 'Print the version and exit'
