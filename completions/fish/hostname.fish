# fish completion for lexora-tools' hostname
# SPDX-License-Identifier: GPL-3.0-or-later
# Bound to the program's full path, so that the system's hostname keeps its
# own completion.

set -l program /usr/libexec/lexora-tools/hostname
complete -p $program -f
set -l forms '__fish_contains_opt -s s -s f -s i short fqdn long ip-address'
set -l one "not $forms"
complete -p $program -n $one -s s -l short -d 'Print the name up to its dot'
complete -p $program -n $one -s f -l fqdn -d 'Print the canonical name'
complete -p $program -n $one -l long -d 'Print the canonical name'
complete -p $program -n $one -s i -l ip-address -d 'Print its IPv4 addresses'
complete -p $program -s h -l help -d 'Print the help and exit'
complete -p $program -s V -l version -d 'Print the version and exit'

# fish loads the first hostname.fish on its path, this one; the next one,
# for the system's hostname, is loaded too.
set -l this (status filename)
set -l after
for dir in $fish_complete_path
    if test -n "$after" -a -f $dir/hostname.fish
        source $dir/hostname.fish
        break
    end
    test $dir/hostname.fish = $this; and set after 1
end
