// The search box of every page: the members whose name (or owner and name,
// "CFStringXKZ.Mid") holds what is typed, exact names first, then names that
// begin with it, then the rest; each a link to its entry. XKZ_MEMBERS comes
// from members.js, made with the pages.
(function () {
  "use strict";
  var input = document.getElementById("search");
  var results = document.getElementById("search-results");
  if (!input || !results || typeof XKZ_MEMBERS === "undefined") return;
  var shown = 50;
  function rank(member, query) {
    var name = member[1].toLowerCase();
    var full = (member[2] + "." + member[1]).toLowerCase();
    if (name === query || full === query) return 0;
    if (name.indexOf(query) === 0 || full.indexOf(query) === 0) return 1;
    if (full.indexOf(query) >= 0) return 2;
    return -1;
  }
  function show() {
    var query = input.value.trim().toLowerCase();
    results.textContent = "";
    if (query === "") return;
    var found = [];
    for (var i = 0; i < XKZ_MEMBERS.length; ++i) {
      var r = rank(XKZ_MEMBERS[i], query);
      if (r >= 0) found.push([r, i]);
    }
    found.sort(function (a, b) { return a[0] - b[0] || a[1] - b[1]; });
    for (var j = 0; j < found.length && j < shown; ++j) {
      var m = XKZ_MEMBERS[found[j][1]];
      var li = document.createElement("li");
      var a = document.createElement("a");
      a.href = m[0];
      a.title = m[4];
      a.textContent = m[2] + "." + m[1];
      var where = document.createElement("span");
      where.className = "where";
      where.textContent = " " + m[3];
      li.appendChild(a);
      li.appendChild(where);
      results.appendChild(li);
    }
    var note = found.length === 0 ? "No member's name holds that."
             : found.length > shown ? "The first " + shown + " of " + found.length + "." : "";
    if (note !== "") {
      var last = document.createElement("li");
      last.className = "note";
      last.textContent = note;
      results.appendChild(last);
    }
  }
  input.addEventListener("input", show);
  show();
})();
