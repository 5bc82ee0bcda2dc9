# bash completion for camdb, the inspector of the camera-model database: its
# commands, each command's options, and model names, which it asks the camdb being
# completed for (`camdb names`), so that they are that library's names.
# Installed as share/bash-completion/completions/camdb; or source it.

# The model-name list, one a line: the table of `camdb names` without its heading
# and its numbers.
_camdb_names() {
    "$1" names 2>/dev/null </dev/null | sed -e '1d' -e 's/^ *[0-9][0-9]*  //'
}

# COMPREPLY: the model names that start with what is typed. Typed without a quote,
# a name's blanks are escaped; after an opening quote, the names go in as they are.
_camdb_model_names() {
    local camdb=$1 cur=$2 typed quoted= name
    typed=$cur
    case $typed in
        \"* | \'*) quoted=yes; typed=${typed:1} ;;
        *) typed=${typed//\\/} ;;
    esac
    while IFS= read -r name; do
        [[ $name == "$typed"* ]] || continue
        if [[ $quoted ]]; then
            COMPREPLY+=("$name")
        else
            COMPREPLY+=("$(printf '%q' "$name")")
        fi
    done < <(_camdb_names "$camdb")
}

_camdb() {
    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}
    local camdb=${COMP_WORDS[0]} command=${COMP_WORDS[1]} options i positionals=0
    COMPREPLY=()

    if ((COMP_CWORD == 1)); then
        COMPREPLY=($(compgen -W "models names record props prop matrix dump catalogue tour serve --help --version" -- "$cur"))
        return
    fi
    case $command in
        models | names) options="--json" ;;
        record) options="--name --json" ;;
        props) options="--mode --json" ;;
        prop) options="--mode --value --hex --json" ;;
        matrix) options="--mode --key --json" ;;
        catalogue) options="--html" ;;
        serve) options="--listen --mode --standard --verbose --all --connections --timeout --idle --threads" ;;
        dump | tour) options="" ;;
        *) return ;;
    esac

    case $prev in
        --mode | --listen | --connections | --timeout | --idle | --threads)
            return ;;  # a number or an address: nothing to offer
        --html)
            # File names may hold blanks: one per line, quoted as file names.
            compopt -o filenames 2>/dev/null
            mapfile -t COMPREPLY < <(compgen -f -- "$cur")
            return
            ;;
        --key)
            _camdb_model_names "$camdb" "$cur"
            return
            ;;
    esac
    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$options --help" -- "$cur"))
        return
    fi

    # The model is the first word after the command that is no option nor an
    # option's value.
    for ((i = 2; i < COMP_CWORD; i++)); do
        case ${COMP_WORDS[i]} in
            --mode | --key | --html | --listen | --connections | --timeout | --idle | --threads) ((i++)) ;;
            -*) ;;
            *) ((positionals++)) ;;
        esac
    done
    case $command in
        record | props | prop | serve) ((positionals == 0)) && _camdb_model_names "$camdb" "$cur" ;;
    esac
}

complete -F _camdb camdb
