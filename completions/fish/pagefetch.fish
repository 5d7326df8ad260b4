# fish completion for pagefetch
# SPDX-License-Identifier: GPL-3.0-or-later
# pagefetch [OPTION]... URL FILE: options before "--", no completion for the
# URL, file names for FILE.

# The number of operands before the word being completed.
function __pagefetch_operands
    set -l count 0
    set -l ended
    for word in (commandline -opc)[2..-1]
        if test -z "$ended" -a "$word" = --
            set ended 1
        else if test -n "$ended" -o "$word" = - ||
                not string match -q -- '-*' $word
            set count (math $count + 1)
        end
    end
    echo $count
end

complete -c pagefetch -f
complete -c pagefetch -n 'test (__pagefetch_operands) -eq 1' -F
set -l options 'not contains -- -- (commandline -opc)'
complete -c pagefetch -n $options -s q -l quiet -d 'Print no progress line'
complete -c pagefetch -n $options -l silent -d 'Print no progress line'
complete -c pagefetch -n $options -s h -l help -d 'Print the help and exit'
complete -c pagefetch -n $options -s V -l version -d 'Print the version, exit'
