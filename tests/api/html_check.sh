#!/usr/bin/env bash
# html_check.sh HTML_DIR EXAMPLES_DIR SCRATCH SCREENSHOT: loads every page of
# HTML_DIR in headless Chromium and fails unless each one loads; every
# picture decodes with the width and height its PNG file gives; every link
# within the docs finds an existing file and, with a #fragment, an element of
# that id on that page, both in a copy laid out as the archive has it
# (docs/html/ beside docs/examples/, EXAMPLES_DIR) and in HTML_DIR where the
# build made it; the sidebar links every page, and every heading and listed
# member of its own, and a link leads back to the top; the index page's A-Z
# list links every member of the plug-in pages (those whose title ends in
# ".dll"); every folded group (<details>) hides its content until its
# summary is clicked, and shows it then; the search box, given "OWNER.NAME"
# of the first, middle and last member of each plug-in page, offers a link
# to that member; and shown 400 pixels wide, nothing is wider than that.
# Writes a screenshot of gyre.html to SCREENSHOT, and one at that narrow
# width beside it (NAME-narrow.png).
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
flags=(--headless --allow-file-access-from-files --disable-gpu --disable-quic --no-first-run --disable-background-networking
       --disable-component-update --disable-sync)
[ "$(id -u)" = 0 ] && flags+=(--no-sandbox)

# A copy as the archive lays it out, each page with a script that writes what
# the browser found into the page once it has loaded, one fact a line:
#   img SRC WIDTH HEIGHT   a picture (-1 for one that did not decode)
#   id ID                  an element's id
#   link HREF              a link, anywhere on the page
#   title TEXT             the page's first heading
#   target ID              a heading (h2, h3) or listed member of the text
#   member ID              of those, a member: an h3 or a listed member
#   nav HREF               a link in the sidebar
#   az HREF                a link of the A-Z list
#   fold HIDDEN SHOWN      a closed group: 1 when its content had no size,
#                          1 when it had one after its summary was clicked
#   search HREF 0|1 QUERY  whether the search offered HREF for QUERY
#   width CLIENT SCROLL    in a frame 400 pixels wide (a headless window is
#                          500 at least), the page's width and scroll width
rm -rf "$scratch"
mkdir -p "$scratch/docs" "$scratch/found"
cp -r "$html" "$scratch/docs/html"
ln -s "$(cd "$examples" && pwd)" "$scratch/docs/examples"
probe='<script>
// The page again in a frame 400 pixels wide, where its width is measured.
const narrow = window.parent === window ? document.createElement("iframe") : null;
if (narrow) {
  narrow.style = "width: 400px; height: 600px; border: 0";
  narrow.src = location.href;
  document.body.appendChild(narrow);
}
if (narrow) window.addEventListener("load", () => {
  const lines = [];
  const page = location.pathname.split("/").pop();
  for (const img of document.images)
    lines.push(["img", img.getAttribute("src"),
                img.complete && img.naturalWidth ? img.naturalWidth : -1, img.naturalHeight]);
  for (const el of document.querySelectorAll("[id]")) lines.push(["id", el.id]);
  for (const a of document.querySelectorAll("a[href]")) lines.push(["link", a.getAttribute("href")]);
  const h1 = document.querySelector("main h1");
  lines.push(["title", h1 ? h1.textContent.trim() : ""]);
  const members = [];
  let owner = "";
  for (const el of document.querySelectorAll("main h2[id], main h3[id], main li[id]")) {
    lines.push(["target", el.id]);
    if (el.tagName === "H2") owner = el.textContent.replace(/#$/, "").trim();
    else {
      lines.push(["member", el.id]);
      const code = el.querySelector("code");
      const name = code ? (code.textContent.match(/^[A-Za-z_][A-Za-z0-9_]*/) || [""])[0] : "";
      members.push([owner + "." + name, page + "#" + el.id]);
    }
  }
  for (const a of document.querySelectorAll("nav.sidebar a[href]")) lines.push(["nav", a.getAttribute("href")]);
  for (const a of document.querySelectorAll("main ul.a-to-z a[href]")) lines.push(["az", a.getAttribute("href")]);
  for (const d of document.querySelectorAll("details:not([open])")) {
    const inside = Array.from(d.children).filter(c => c.tagName !== "SUMMARY");
    const size = () => inside.some(c => c.checkVisibility() && c.getBoundingClientRect().height > 0) ? 1 : 0;
    const hidden = inside.length > 0 && size() === 0 ? 1 : 0;
    d.querySelector("summary").click();
    lines.push(["fold", hidden, size()]);
  }
  const search = document.getElementById("search");
  if (h1 && /\.dll$/.test(h1.textContent.trim()) && members.length > 0) {
    for (const i of [0, Math.floor(members.length / 2), members.length - 1]) {
      const [query, href] = members[i];
      search.value = query;
      search.dispatchEvent(new Event("input"));
      const offered = Array.from(document.querySelectorAll("#search-results a"))
                           .some(a => a.getAttribute("href") === href);
      lines.push(["search", href, offered ? 1 : 0, query]);
    }
  }
  lines.push(["width", narrow.contentDocument.documentElement.clientWidth,
              narrow.contentDocument.documentElement.scrollWidth]);
  narrow.remove();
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

# Every page at once, each in a browser of its own.
pages=$(cd "$scratch/docs/html" && ls *.html)
[ -n "$pages" ] || fail "no pages in $html"
for page in $pages; do
  file=$scratch/docs/html/$page
  printf '%s\n' "$probe" >> "$file"  # after </html>: the parser puts it in the body
  timeout 120 "$browser" "${flags[@]}" --user-data-dir="$scratch/profile-$page" \
    --dump-dom "file://$file" > "$scratch/dom-$page" 2>/dev/null &
done
wait
for page in $pages; do
  dom=$(cat "$scratch/dom-$page")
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

# Every page's ids, and the A-Z list's links, by "PAGE#ID".
declare -A ids az
for found in "$scratch"/found/*.html; do
  page=$(basename "$found")
  while read -r kind target _; do
    case $kind in
      id) ids[$page#$target]=1 ;;
      az) az[$target]=1 ;;
    esac
  done < "$found"
done

for found in "$scratch"/found/*.html; do
  page=$(basename "$found")
  images=0 links=0 targets=0 folds=0 searches=0
  title=$(sed -n 's/^title //p' "$found")
  declare -A nav=()
  while read -r kind target _; do [ "$kind" = nav ] && nav[$target]=1; done < "$found"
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
        if [ ! -e "$scratch/docs/html/$path" ]; then
          fail "$page: link $target finds no file in the archive's layout"
          continue
        fi
        [ -e "$html/$path" ] || fail "$page: link $target finds no file in the build's layout"
        if [ -n "$fragment" ]; then
          if [[ $path == */* ]] || [ ! -f "$scratch/found/$path" ]; then
            fail "$page: link $target: an anchor in a file that is no page"
          elif [ -z "${ids[$path#$fragment]:-}" ]; then
            fail "$page: link $target: $path has no anchor \"$fragment\""
          fi
        fi
        ;;
      target)
        targets=$((targets + 1))
        [ -n "${nav[#$target]:-}" ] || fail "$page: the sidebar does not link #$target"
        ;;
      member)
        if [[ $title == *.dll ]] && [ -z "${az[$page#$target]:-}" ]; then
          fail "index.html: the A-Z list does not link $page#$target"
        fi
        ;;
      fold)
        folds=$((folds + 1))
        [ "$target $width" = "1 1" ] ||
          fail "$page: a folded group (hidden $target, shown once opened $width) does not open"
        ;;
      search)
        searches=$((searches + 1))
        [ "$width" = 1 ] || fail "$page: searching \"$height\" offers no link to $target"
        ;;
      width)
        [ "$target" -le 400 ] || fail "$page: measured in a window $target wide, not 400"
        [ "$width" -le "$target" ] ||
          fail "$page: $width pixels wide in a window $target wide: something overflows"
        ;;
    esac
  done < "$found"
  for other in $pages; do
    [ -n "${nav[$other]:-}" ] || fail "$page: the sidebar does not link $other"
  done
  grep -qxF "link #top" "$found" || fail "$page: no link back to the top"
  unset nav
  echo "checked $page: $images pictures, $links links, $targets sections and members in the" \
       "sidebar, $folds folded groups, $searches searches"
done
[ "${#az[@]}" -gt 0 ] || fail "index.html has no A-Z list"

"$browser" "${flags[@]}" --user-data-dir="$scratch/profile-screenshot" --hide-scrollbars \
  --window-size=1100,3000 --screenshot="$screenshot" "file://$html/gyre.html" >/dev/null 2>&1
[ -s "$screenshot" ] || fail "no screenshot of gyre.html at $screenshot"
narrow=${screenshot%.png}-narrow.png
"$browser" "${flags[@]}" --user-data-dir="$scratch/profile-narrow" --hide-scrollbars \
  --window-size=400,2000 --screenshot="$narrow" "file://$html/gyre.html" >/dev/null 2>&1
[ -s "$narrow" ] || fail "no screenshot of gyre.html at $narrow"

if [ "$failures" -gt 0 ]; then
  echo "$failures problems"
  exit 1
fi
echo "every page loads, every picture, link, sidebar, fold and search checks out; screenshots:" \
     "$screenshot, $narrow"
