#!/usr/bin/env bash
# Reads every #include of the project's C++ sources and fails on one that
# crosses a wall of the layout, one line each: FILE:LINE: includes TARGET: why.
# - The host library (host/ itself) includes none of its wings
#   (host/plughost/, host/pages/, host/basic/).
# - host/host_impl.h is the library's inside: only files of host/ itself
#   include it.
# - What ships in a plug-in (its folder but tests/, and frame/ and platform/,
#   compiled into every plug-in) includes none of the host's files.
# - No file outside a plug-in's folder includes one of its files, but for the
#   one published header gyre/thread_count.h.
# An include is resolved as the compiler does: beside the including file,
# then from the top of the tree; one that resolves to neither is a system or
# outside header and left alone.
# Usage: include_walls.sh ROOT PLUGIN...
set -u
root=$(cd "$1" && pwd)
shift
plugins=" $* "
published=" gyre/thread_count.h "
cd "$root" || exit 2
found=0

# a/b/../c -> a/c, ./a -> a
normal() {
  local path=$1 part out=()
  IFS=/ read -ra parts <<<"$path"
  for part in "${parts[@]}"; do
    case $part in
      "" | .) ;;
      ..) [ ${#out[@]} -gt 0 ] && unset 'out[${#out[@]}-1]' ;;
      *) out+=("$part") ;;
    esac
  done
  (IFS=/; echo "${out[*]}")
}

wall() {
  echo "$1:$2: includes $3: $4"
  found=$((found + 1))
}

while IFS= read -r file; do
  dir=${file%/*}
  [ "$dir" = "$file" ] && dir=.
  lineno=0
  while IFS= read -r line; do
    lineno=$((lineno + 1))
    [[ $line =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*[\"\<]([^\"\>]+)[\"\>] ]] || continue
    name=${BASH_REMATCH[1]}
    if [ -f "$dir/$name" ]; then
      target=$dir/$name
    elif [ -f "$name" ]; then
      target=$name
    else
      continue
    fi
    case /$target/ in */./* | */../*) target=$(normal "$target") ;; esac
    from_plugin=${file%%/*}
    [[ $plugins == *" $from_plugin "* ]] || from_plugin=
    to_plugin=${target%%/*}
    [[ $plugins == *" $to_plugin "* ]] || to_plugin=
    case $file in
      host/*/*) ;;
      host/*)
        case $target in
          host/plughost/* | host/pages/* | host/basic/*)
            wall "$file" $lineno "$target" "the host library includes a wing" ;;
        esac ;;
    esac
    if [ "$target" = host/host_impl.h ] && [[ $file != host/* || $file == host/*/* ]]; then
      wall "$file" $lineno "$target" "only the host library's own files include its inside"
    fi
    shipped=
    if [ -n "$from_plugin" ] && [[ $file != "$from_plugin"/tests/* ]]; then shipped=1; fi
    if [[ $file == frame/* || $file == platform/* ]] && [[ $file != */tests/* ]]; then shipped=1; fi
    if [ -n "$shipped" ] && [[ $target == host/* ]]; then
      wall "$file" $lineno "$target" "plug-in code includes the host's files"
    fi
    if [ -n "$to_plugin" ] && [ "$to_plugin" != "$from_plugin" ] &&
       [[ $published != *" $target "* ]]; then
      wall "$file" $lineno "$target" "a file of $to_plugin is included from outside its folder"
    fi
  done <"$file"
done < <(find . \( -name 'build*' -o -name '.git' \) -prune -o -type f \
           \( -name '*.cpp' -o -name '*.h' -o -name '*.def' -o -name '*.inc' \) -print |
         sed 's|^\./||' | sort)

[ "$found" -eq 0 ]
