#!/usr/bin/env bash
# html_check.sh HTML_DIR EXAMPLES_DIR SCRATCH SCREENSHOT: loads every page of
# HTML_DIR in headless Chromium and fails unless each one loads, every picture
# decodes with the width and height its PNG file gives, and every link within
# the docs finds an existing file and, with a #fragment, an element of that id
# on that page. HTML_DIR sits as docs/html/ does in the archive, beside
# docs/examples/ (EXAMPLES_DIR). Writes a screenshot of gyre.html to
# SCREENSHOT.
set -u
html=$(cd "$1" && pwd)
examples=$2
scratch=$3
screenshot=$4

browser=$(command -v chromium || command -v chromium-browser)
if [ -z "$browser" ]; then
  echo "no chromium on PATH (scripts/bootstrap.sh installs it)"
  exit 1
fi
flags=(--headless --disable-gpu --disable-quic --no-first-run --disable-background-networking
       --disable-component-update --disable-sync)
[ "$(id -u)" = 0 ] && flags+=(--no-sandbox)

# A copy as the archive lays it out, each page with a script that writes what
# the browser found into the page once it has loaded: one line a picture
# ("img SRC WIDTH HEIGHT", -1 for one that did not decode), an id, a link.
rm -rf "$scratch"
mkdir -p "$scratch/docs" "$scratch/found"
cp -r "$html" "$scratch/docs/html"
ln -s "$(cd "$examples" && pwd)" "$scratch/docs/examples"
probe='<script>
window.addEventListener("load", () => {
  const lines = [];
  for (const img of document.images)
    lines.push(["img", img.getAttribute("src"),
                img.complete && img.naturalWidth ? img.naturalWidth : -1, img.naturalHeight]);
  for (const el of document.querySelectorAll("[id]")) lines.push(["id", el.id]);
  for (const a of document.querySelectorAll("a[href]")) lines.push(["link", a.getAttribute("href")]);
  const out = document.createElement("pre");
  out.id = "html-check-found";
  out.textContent = "\n" + lines.map(l => l.join(" ")).join("\n") + "\nEND\n";
  document.body.appendChild(out);
});
</script>'
failures=0
fail() {
  echo "FAIL $*"
  failures=$((failures + 1))
}

pages=$(cd "$scratch/docs/html" && ls *.html)
[ -n "$pages" ] || fail "no pages in $html"
for page in $pages; do
  file=$scratch/docs/html/$page
  printf '%s\n' "$probe" >> "$file"  # after </html>: the parser puts it in the body
  dom=$(timeout 120 "$browser" "${flags[@]}" --user-data-dir="$scratch/profile-$page" \
        --dump-dom "file://$file" 2>/dev/null)
  found=$(printf '%s\n' "$dom" | sed -n '/<pre id="html-check-found">/,/^END$/p' | sed '1d;$d' |
          sed 's/&amp;/\&/g; s/&lt;/</g; s/&gt;/>/g; s/&quot;/"/g')
  if ! printf '%s\n' "$dom" | grep -q '<pre id="html-check-found">'; then
    fail "$page did not load"
    continue
  fi
  printf '%s\n' "$found" > "$scratch/found/$page"
  echo "loaded $page"
done

# width and height of a PNG file, from its IHDR chunk
png_size() {
  local w h
  w=$(od -An -tu1 -j16 -N4 "$1" 2>/dev/null | awk '{print $1*16777216 + $2*65536 + $3*256 + $4}')
  h=$(od -An -tu1 -j20 -N4 "$1" 2>/dev/null | awk '{print $1*16777216 + $2*65536 + $3*256 + $4}')
  echo "$w $h"
}

for found in "$scratch"/found/*.html; do
  page=$(basename "$found")
  images=0
  links=0
  while read -r kind target width height; do
    case $kind in
      img)
        images=$((images + 1))
        picture=$scratch/docs/html/$target
        if [ ! -f "$picture" ]; then fail "$page: picture $target is missing"; continue; fi
        want=$(png_size "$picture")
        [ "$width $height" = "$want" ] ||
          fail "$page: picture $target shows as $width x $height, its file is ${want/ / x }"
        ;;
      link)
        case $target in http:* | https:* | mailto:*) continue ;; esac
        links=$((links + 1))
        path=${target%%#*}
        fragment=""
        [ "$path" != "$target" ] && fragment=${target#*#}
        [ -z "$path" ] && path=$page
        resolved=$(realpath -m "$scratch/docs/html/$path")
        if [ ! -e "$resolved" ]; then fail "$page: link $target finds no file"; continue; fi
        if [ -n "$fragment" ]; then
          ids=$scratch/found/$(basename "$resolved")
          if [ "$(dirname "$resolved")" != "$(realpath "$scratch/docs/html")" ] || [ ! -f "$ids" ]; then
            fail "$page: link $target: an anchor in a file that is no page"
          elif ! grep -qxF "id $fragment" "$ids"; then
            fail "$page: link $target: $(basename "$resolved") has no anchor \"$fragment\""
          fi
        fi
        ;;
    esac
  done < "$found"
  echo "checked $page: $images pictures, $links links"
done

"$browser" "${flags[@]}" --user-data-dir="$scratch/profile-screenshot" --hide-scrollbars \
  --window-size=1100,3000 --screenshot="$screenshot" "file://$html/gyre.html" >/dev/null 2>&1
[ -s "$screenshot" ] || fail "no screenshot of gyre.html at $screenshot"

if [ "$failures" -gt 0 ]; then
  echo "$failures problems"
  exit 1
fi
echo "every page loads, every picture and link checks out; screenshot: $screenshot"
