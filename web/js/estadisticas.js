// The statistics screen: how often the user remembers, streaks, natures,
// returning symbols and people, clarity and impact, and the five elements,
// over a chosen period. Each panel is an SVG chart with a reading in words
// and a table of the same numbers; every mark opens the diary on exactly the
// dreams it counts.
//
// Counting reads the journal once into totals per month and per night (the
// index); a period is then summed from those totals, so choosing another
// period does not go through the dreams again. The index is kept until the
// journal changes.

// ---- Counting ---------------------------------------------------------------

var _ST_MES_CORTO = ['ene', 'feb', 'mar', 'abr', 'may', 'jun', 'jul', 'ago', 'sep', 'oct', 'nov', 'dic'];

function _stPad(n, w) { return String(n).padStart(w, '0'); }

// Months are counted as year × 12 + month − 1, so runs of months are ranges
// of integers.
function _stMonthNum(ym) { return Number(ym.slice(0, 4)) * 12 + Number(ym.slice(5, 7)) - 1; }
function _stMonthKey(n) { return _stPad(Math.floor(n / 12), 4) + '-' + _stPad(n % 12 + 1, 2); }

// Days as whole days since 1970-01-01, for the streaks and the calendar.
function _stDayNum(iso) {
  var d = new Date(0);
  d.setUTCFullYear(Number(iso.slice(0, 4)), Number(iso.slice(5, 7)) - 1, Number(iso.slice(8, 10)));
  return Math.round(d.getTime() / 86400000);
}
function _stDayISO(n) {
  var d = new Date(n * 86400000);
  return _stPad(d.getUTCFullYear(), 4) + '-' + _stPad(d.getUTCMonth() + 1, 2) + '-' + _stPad(d.getUTCDate(), 2);
}

// Clarity and impact are stored 0–3 and read 1–4, as their labels are
// numbered; anything else is an unrated dream.
function _stRating(v) {
  var n = numOf(v);
  return (n === 0 || n === 1 || n === 2 || n === 3 ? n : 0) + 1;
}

function _stEmptyMonth() {
  var t = {};
  TIPOS5.forEach(function (e) { t[e.key] = 0; });
  return { dreams: 0, days: [], lucid: 0, nightmare: 0, recurrent: 0, clar: 0, imp: 0,
    tipo5: t, none: 0, syms: new Map(), people: new Map() };
}

// Names are counted once per dream, ignoring case exactly as the diary's
// filter compares them, so a count is the length of the list it opens.
// `seq` orders first appearances through the whole journal.
function _stCountNames(into, names, seq) {
  var list = namesOf(names);
  var seen = [];
  for (var i = 0; i < list.length; i++) {
    var key = list[i].toLowerCase();
    if (seen.indexOf(key) !== -1) continue;
    seen.push(key);
    var e = into.get(key);
    if (e) e.n++;
    else into.set(key, { name: list[i], first: seq, n: 1 });
    seq++;
  }
  return seq;
}

// One pass over the journal. Dreams without a real calendar date cannot be
// placed in time; they are counted apart as `undated`.
function statsIndex(list) {
  var months = new Map();
  var nights = new Map();
  var undated = 0;
  var seq = 0;
  var elements = {};
  TIPOS5.forEach(function (e) { elements[e.key] = true; });
  for (var i = 0; i < list.length; i++) {
    var d = list[i];
    if (!isRecord(d)) continue;
    var iso = calendarISO(d.date);
    if (!iso) { undated++; continue; }
    var ym = iso.slice(0, 7);
    var m = months.get(ym);
    if (!m) { m = _stEmptyMonth(); months.set(ym, m); }
    m.dreams++;
    var n = nights.get(iso);
    if (n === undefined) { nights.set(iso, 1); m.days.push(iso); } else nights.set(iso, n + 1);
    if (numOf(d.lucidez) >= 2) m.lucid++;
    if (d.pesadilla === true) m.nightmare++;
    if (d.recurrente === true) m.recurrent++;
    m.clar += _stRating(d.claridad);
    m.imp += _stRating(d.impacto);
    if (typeof d.tipo5 === 'string' && elements[d.tipo5] === true) m.tipo5[d.tipo5]++;
    else m.none++;
    seq = _stCountNames(m.syms, d.syms, seq);
    seq = _stCountNames(m.people, d.personajes, seq);
  }
  var keys = Array.from(months.keys()).sort();
  var years = [];
  keys.forEach(function (k) {
    var y = k.slice(0, 4);
    if (years[years.length - 1] !== y) years.push(y);
  });
  return {
    months: months,
    nights: nights,
    nightList: Array.from(nights.keys()).sort(),
    undated: undated,
    years: years.reverse(),
    first: keys.length ? keys[0] : null,
    last: keys.length ? keys[keys.length - 1] : null
  };
}

// The periods offered: the last twelve months, each year that has dreams
// (newest first), and everything.
function statsPeriods(index) {
  return [{ key: '12m', label: 'Últimos 12 meses' }]
    .concat(index.years.map(function (y) { return { key: y, label: String(Number(y)) }; }))
    .concat([{ key: 'all', label: 'Todo' }]);
}

// The first and last month of a period, as month numbers. "Todo" runs from
// the first dream to the current month, or to the last dream when one is
// dated later.
function statsRange(index, key, today) {
  var now = _stMonthNum(today);
  if (key === 'all') {
    return {
      from: index.first ? Math.min(_stMonthNum(index.first), now) : now,
      to: index.last ? Math.max(_stMonthNum(index.last), now) : now
    };
  }
  if (/^\d{4}$/.test(key)) return { from: Number(key) * 12, to: Number(key) * 12 + 11 };
  return { from: now - 11, to: now };
}

// Nights of a month that have passed by `today`: all of a past month, up to
// today in the current one, none in a month still to come.
function _stElapsed(mn, today) {
  var now = _stMonthNum(today);
  if (mn > now) return 0;
  if (mn === now) return Number(today.slice(8, 10));
  var ym = _stMonthKey(mn);
  return daysInMonth(Number(ym.slice(0, 4)), Number(ym.slice(5, 7)));
}

function _stAddInto(b, m, today) {
  b.dreams += m.dreams;
  b.lucid += m.lucid;
  b.nightmare += m.nightmare;
  b.recurrent += m.recurrent;
  b.clar += m.clar;
  b.imp += m.imp;
  for (var i = 0; i < m.days.length; i++) if (m.days[i] <= today) b.nights++;
}

function _stBucket(key, label, title) {
  return { key: key, label: label, title: title, dreams: 0, nights: 0, elapsed: 0,
    lucid: 0, nightmare: 0, recurrent: 0, clar: 0, imp: 0 };
}

function _stMergeNames(into, from) {
  from.forEach(function (e, key) {
    var have = into.get(key);
    if (!have) into.set(key, { name: e.name, first: e.first, n: e.n });
    else {
      have.n += e.n;
      if (e.first < have.first) { have.first = e.first; have.name = e.name; }
    }
  });
}

function _stTop(names, k) {
  return Array.from(names.values()).sort(function (a, b) { return b.n - a.n || a.first - b.first; })
    .slice(0, k).map(function (e) { return { name: e.name, n: e.n }; });
}

// Consecutive nights with at least one dream. The current streak ends today,
// or yesterday while today has none yet; nights after today do not count.
// Of two longest streaks the earlier is named.
function statsStreaks(nightList, today) {
  var t = _stDayNum(today);
  var longest = { n: 0, from: null, to: null };
  var run = 0, runFrom = null, prev = null, last = null;
  for (var i = 0; i < nightList.length; i++) {
    var n = _stDayNum(nightList[i]);
    if (n > t) break;
    if (prev !== null && n === prev + 1) run++;
    else { run = 1; runFrom = nightList[i]; }
    if (run > longest.n) longest = { n: run, from: runFrom, to: nightList[i] };
    prev = n;
    last = nightList[i];
  }
  var open = prev !== null && (prev === t || prev === t - 1);
  return {
    current: open ? { n: run, from: runFrom, to: last } : { n: 0, from: null, to: null },
    longest: longest
  };
}

// Everything the six panels show for one period. Periods longer than two
// years are told by year, shorter ones by month.
function statsFor(index, key, today) {
  var r = statsRange(index, key, today);
  var byYear = r.to - r.from + 1 > 24;
  var buckets = [];
  var total = _stBucket('', '', '');
  var syms = new Map(), people = new Map();
  var tipo5 = {};
  TIPOS5.forEach(function (e) { tipo5[e.key] = 0; });
  var none = 0;
  var spansYears = Math.floor(r.from / 12) !== Math.floor(r.to / 12);
  for (var mn = r.from; mn <= r.to; mn++) {
    var ym = _stMonthKey(mn);
    var b;
    if (byYear) {
      var y = ym.slice(0, 4);
      b = buckets[buckets.length - 1];
      if (!b || b.key.slice(0, 4) !== y) {
        // The ends of a run may cut a year; its bar then stands for the months inside.
        var yf = Math.max(r.from, Number(y) * 12), yt = Math.min(r.to, Number(y) * 12 + 11);
        var whole = yf === Number(y) * 12 && yt === Number(y) * 12 + 11;
        var run = yf === yt ? _stMonthKey(yf) : _stMonthKey(yf) + '/' + _stMonthKey(yt);
        b = _stBucket(run, String(Number(y)), whole ? String(Number(y)) : periodLabel(run));
        buckets.push(b);
      }
    } else {
      var mi = Number(ym.slice(5, 7)) - 1;
      b = _stBucket(ym, _ST_MES_CORTO[mi], monthLabel(ym));
      b.year = mi === 0 || (mn === r.from && spansYears) ? String(Number(ym.slice(0, 4))) : '';
      buckets.push(b);
    }
    var e = _stElapsed(mn, today);
    b.elapsed += e;
    total.elapsed += e;
    var m = index.months.get(ym);
    if (!m) continue;
    _stAddInto(b, m, today);
    _stAddInto(total, m, today);
    _stMergeNames(syms, m.syms);
    _stMergeNames(people, m.people);
    TIPOS5.forEach(function (t) { tipo5[t.key] += m.tipo5[t.key]; });
    none += m.none;
  }
  var range = _stMonthKey(r.from) + '/' + _stMonthKey(r.to);
  return {
    key: key,
    from: _stMonthKey(r.from),
    to: _stMonthKey(r.to),
    range: r.from === r.to ? _stMonthKey(r.from) : range,
    unit: byYear ? 'year' : 'month',
    today: today,
    buckets: buckets,
    total: total,
    syms: _stTop(syms, 10),
    people: _stTop(people, 10),
    elements: TIPOS5.map(function (t) { return { key: t.key, name: t.name, element: t.element, n: tipo5[t.key] }; }),
    none: none,
    streaks: statsStreaks(index.nightList, today)
  };
}

// Whole percent of `n` in `of`, or null when there is nothing to divide.
function _stPct(n, of) { return of > 0 ? Math.round(100 * n / of) : null; }
// A mean with one decimal in Spanish writing ("2,5"), or null.
function _stMean(sum, of) { return of > 0 ? (sum / of).toFixed(1).replace('.', ',') : null; }

// ---- The screen's state ------------------------------------------------------

var _statsPeriod = '12m';
var _statsCache = { index: null, stats: null };
var _statsTables = {};

function _statsIndexNow(recount) {
  if (recount || !_statsCache.index) _statsCache = { index: statsIndex(dreams), stats: null };
  return _statsCache.index;
}

function _statsNow(recount) {
  var index = _statsIndexNow(recount);
  var today = todayISO();
  if (!statsPeriods(index).some(function (p) { return p.key === _statsPeriod; })) _statsPeriod = '12m';
  var s = _statsCache.stats;
  if (!s || s.key !== _statsPeriod || s.today !== today) s = _statsCache.stats = statsFor(index, _statsPeriod, today);
  return s;
}

// ---- Words -------------------------------------------------------------------

function _stDayLabel(iso) {
  return Number(iso.slice(8, 10)) + ' de ' + MESES[Number(iso.slice(5, 7)) - 1] + ' de ' + Number(iso.slice(0, 4));
}

function _stSpanLabel(from, to) {
  if (from === to) return _stDayLabel(from);
  var sameYear = from.slice(0, 4) === to.slice(0, 4);
  var a = sameYear ? Number(from.slice(8, 10)) + ' de ' + MESES[Number(from.slice(5, 7)) - 1] : _stDayLabel(from);
  return 'del ' + a + ' al ' + _stDayLabel(to);
}

function _stNights(n) { return n === 1 ? '1 noche' : n + ' noches'; }
function _stDreamsWord(n) { return n === 1 ? '1 sueño' : n + ' sueños'; }

// "Recordaste 21 de 31 noches de marzo", for the period's last month (or
// year) that has begun, and the share of the whole period.
function _stReadMonths(s) {
  var t = s.total;
  var last = null;
  for (var i = s.buckets.length - 1; i >= 0; i--) if (s.buckets[i].elapsed > 0) { last = s.buckets[i]; break; }
  if (!last) return t.dreams === 1 ? 'El sueño de este periodo lleva una fecha posterior a hoy.' : 'Los ' + t.dreams + ' sueños de este periodo llevan una fecha posterior a hoy.';
  var name = s.unit === 'month' && last.key.slice(0, 4) === s.today.slice(0, 4) ? MESES[Number(last.key.slice(5, 7)) - 1] : last.title;
  var head = s.unit === 'month' && last.key === s.today.slice(0, 7)
    ? 'Recordaste ' + last.nights + ' de ' + (last.elapsed === 1 ? 'la 1 noche que va' : 'las ' + last.elapsed + ' noches que van') + ' de ' + name
    : 'Recordaste ' + last.nights + ' de ' + last.elapsed + ' noches de ' + name;
  if (s.buckets.length === 1 || last.elapsed === t.elapsed) return head + '.';
  return head + ' y ' + t.nights + ' de ' + t.elapsed + ' en todo el periodo (' + _stPct(t.nights, t.elapsed) + ' %).';
}

function _stReadStreaks(s) {
  var c = s.streaks.current, l = s.streaks.longest;
  var now = c.n > 0
    ? 'Racha actual: ' + _stNights(c.n) + (c.to === s.today ? ', hasta hoy' : ', hasta anoche') + '.'
    : 'Sin racha abierta: ni hoy ni ayer hay sueños.';
  var best = l.n > 0 ? ' La más larga: ' + _stNights(l.n) + ', ' + (l.n === 1 ? 'el ' + _stDayLabel(l.from) : _stSpanLabel(l.from, l.to)) + '.' : '';
  return now + best;
}

function _stReadNatures(s) {
  var t = s.total;
  return 'De ' + _stDreamsWord(t.dreams) + ', el ' + _stPct(t.lucid, t.dreams) + ' % fueron lúcidos, el ' +
    _stPct(t.nightmare, t.dreams) + ' % pesadillas y el ' + _stPct(t.recurrent, t.dreams) + ' % recurrentes.';
}

function _stReadNames(s) {
  var sy = s.syms[0], pe = s.people[0];
  if (!sy && !pe) return 'En este periodo no hay símbolos ni personajes marcados.';
  var parts = [];
  if (sy) parts.push('el símbolo «' + sy.name + '» (' + _stDreamsWord(sy.n) + ')');
  if (pe) parts.push('el personaje «' + pe.name + '» (' + _stDreamsWord(pe.n) + ')');
  return 'Lo que más vuelve: ' + parts.join(' y ') + '.';
}

function _stReadRatings(s) {
  var t = s.total;
  var c = t.clar / t.dreams, i = t.imp / t.dreams;
  return 'Claridad media ' + _stMean(t.clar, t.dreams) + ' de 4 (' + CLAR[Math.round(c) - 1].toLowerCase() + ') e impacto medio ' +
    _stMean(t.imp, t.dreams) + ' de 4 (' + IMP[Math.round(i) - 1].toLowerCase() + ').';
}

function _stReadElements(s) {
  var best = null;
  s.elements.forEach(function (e) { if (e.n > 0 && (!best || e.n > best.n)) best = e; });
  var none = s.none ? '; ' + _stDreamsWord(s.none) + ' sin elemento.' : '.';
  if (!best) return 'Ningún sueño de este periodo tiene elemento' + (s.none ? ' (' + _stDreamsWord(s.none) + ').' : '.');
  return 'Predomina ' + best.name + ' (' + best.element + '): el ' + _stPct(best.n, s.total.dreams) + ' % de los sueños' + none;
}

// ---- Drawing ----------------------------------------------------------------
//
// Charts are drawn in the panel's own pixels (the view box is as wide as the
// panel), so their text has the page's sizes at every text size and theme;
// colours come from the style sheet through classes.

function _stSvgOpen(w, h, label, role) {
  return '<svg class="st-svg" width="' + w + '" height="' + h + '" viewBox="0 0 ' + w + ' ' + h + '" role="' + (role || 'group') +
    '" aria-label="' + esc(label) + '" xmlns="http://www.w3.org/2000/svg">';
}

function _stR(x) { return Math.round(x * 10) / 10; }

// The attributes of a mark that opens the diary on `open` (a record of the
// diary's filter fields).
function _stMarkAttrs(open, label, value) {
  var a = ' class="st-mark" tabindex="0" role="button" data-action="stats-open" aria-label="' + esc(label) + '"';
  Object.keys(open).forEach(function (k) { a += ' data-' + k + '="' + esc(open[k]) + '"'; });
  return a + (value !== undefined ? ' data-value="' + esc(value) + '"' : '');
}

// A round top value for an axis holding `max`.
function _stNiceMax(max) {
  if (max <= 4) return Math.max(1, max);
  var p = Math.pow(10, Math.floor(Math.log10(max)));
  var steps = [1, 2, 2.5, 5, 10];
  for (var i = 0; i < steps.length; i++) if (steps[i] * p >= max) return steps[i] * p;
  return 10 * p;
}

function _stXLabels(s, x0, slot, y) {
  var out = '';
  var every = slot < 22 ? Math.ceil(22 / slot) : 1;
  s.buckets.forEach(function (b, i) {
    var cx = _stR(x0 + slot * (i + 0.5));
    if (i % every === 0) out += '<text class="st-ax" x="' + cx + '" y="' + y + '" text-anchor="middle">' + esc(b.label) + '</text>';
    if (b.year) out += '<text class="st-ax st-year" x="' + cx + '" y="' + (y + 14) + '" text-anchor="middle">' + esc(b.year) + '</text>';
  });
  return out;
}

function _stYAxis(x0, x1, yOf, ticks, fmt) {
  return ticks.map(function (v) {
    var y = _stR(yOf(v));
    return '<line class="st-rule" x1="' + x0 + '" x2="' + x1 + '" y1="' + y + '" y2="' + y + '"/>' +
      '<text class="st-ax" x="' + (x0 - 6) + '" y="' + _stR(y + 4) + '" text-anchor="end">' + fmt(v) + '</text>';
  }).join('');
}

function _stDrawMonths(s, w) {
  var h = 196, left = 34, right = 6, top = 22, bottom = 40;
  var pw = w - left - right, ph = h - top - bottom;
  var n = s.buckets.length;
  var slot = pw / n;
  var bw = Math.max(2, Math.min(44, slot * 0.6));
  var max = _stNiceMax(Math.max.apply(null, s.buckets.map(function (b) { return b.dreams; })));
  var yOf = function (v) { return top + ph - ph * v / max; };
  var out = _stSvgOpen(w, h, 'Sueños por ' + (s.unit === 'year' ? 'año' : 'mes'));
  out += _stYAxis(left, w - right, yOf, [0, max / 2, max].filter(function (v) { return v === Math.round(v); }), String);
  s.buckets.forEach(function (b, i) {
    var x = left + slot * i + (slot - bw) / 2;
    var share = _stPct(b.nights, b.elapsed);
    if (b.dreams > 0) {
      var y = yOf(b.dreams);
      out += '<g' + _stMarkAttrs({ period: b.key }, b.title + ': ' + _stDreamsWord(b.dreams) +
        (share !== null ? ', ' + b.nights + ' de ' + _stNights(b.elapsed) + ' recordadas' : ''), b.dreams) + '>' +
        '<rect class="st-hit" x="' + _stR(left + slot * i) + '" y="' + top + '" width="' + _stR(slot) + '" height="' + ph + '"/>' +
        '<rect class="st-bar" x="' + _stR(x) + '" y="' + _stR(y) + '" width="' + _stR(bw) + '" height="' + _stR(top + ph - y) + '" rx="2"/></g>';
    }
    if (share !== null && slot >= 26) {
      out += '<text class="st-val" x="' + _stR(x + bw / 2) + '" y="' + _stR((b.dreams > 0 ? yOf(b.dreams) : top + ph) - 5) +
        '" text-anchor="middle" data-share="' + share + '">' + share + ' %</text>';
    }
  });
  out += _stXLabels(s, left, slot, h - bottom + 16);
  return out + '</svg>';
}

// One strip of weeks (Monday first) from `from` to `to`, both ISO days.
// A year holds hundreds of nights, and eight years thousands: drawn one
// element each they took longer to lay out than the rest of the screen. So
// the cells of a strip are one path per shade, each naming its nights in
// `data-days`, and a click finds its night from where it falls. No night is
// a stop of the Tab key; the panel's table lists each as a button instead.
function _stHeatStrip(index, from, to, today, w, title) {
  var first = _stDayNum(from), last = _stDayNum(to);
  var dow = function (n) { return (new Date(n * 86400000).getUTCDay() + 6) % 7; };
  var start = first - dow(first);
  var weeks = Math.floor((last - start) / 7) + 1;
  var left = 22, top = title ? 34 : 18;
  var cell = Math.max(5, Math.min(22, Math.floor((w - left - 2) / weeks)));
  var size = cell - (cell >= 16 ? 3 : cell >= 9 ? 2 : 1);
  var t = _stDayNum(today);
  var shades = ['', '', '', '', ''], named = [[], [], [], [], []];
  var labels = '', lastMonth = '', seen = 0, days = 0;
  for (var n = first; n <= last; n++) {
    var iso = _stDayISO(n);
    var col = Math.floor((n - start) / 7), row = dow(n);
    var x = left + col * cell, y = top + row * cell;
    if (iso.slice(0, 7) !== lastMonth) {
      lastMonth = iso.slice(0, 7);
      if (col < weeks - 1 || Number(iso.slice(8, 10)) === 1) {
        labels += '<text class="st-ax" x="' + (x + (row === 0 ? 0 : cell)) + '" y="' + (top - 5) + '">' + _ST_MES_CORTO[Number(iso.slice(5, 7)) - 1] + '</text>';
      }
    }
    var c = index.nights.get(iso) || 0;
    if (n <= t) { days++; if (c) seen++; }
    if (!c && n > t) continue;
    var level = Math.min(4, c);
    shades[level] += 'M' + x + ' ' + y + 'h' + size + 'v' + size + 'h-' + size + 'z';
    if (c) named[level].push(iso + ':' + c);
  }
  var out = _stSvgOpen(left + weeks * cell + 2, top + 7 * cell + 4,
    (title ? title + ': ' : '') + seen + ' de ' + _stNights(days) + ' con sueños', 'img');
  out = out.replace('<svg ', '<svg data-heat="' + [_stDayISO(start), _stDayISO(first), _stDayISO(last), left, top, cell, size].join(' ') + '" ');
  if (title) out += '<text class="st-ax st-strip" x="0" y="12">' + esc(title) + '</text>';
  ['L', 'X', 'V'].forEach(function (l, i) {
    out += '<text class="st-ax" x="0" y="' + _stR(top + (2 * i + 0.5) * cell + 4) + '">' + l + '</text>';
  });
  out += labels;
  shades.forEach(function (d, level) {
    if (!d) return;
    out += level ? '<path class="st-heat" data-level="' + level + '" data-days="' + named[level].join(' ') + '" d="' + d + '"/>'
      : '<path class="st-cell" d="' + d + '"/>';
  });
  return out + '</svg>';
}

// The night under a click on a strip, when it has dreams.
function _stNightAt(svg, ev) {
  var p = svg.getAttribute('data-heat').split(' ');
  var box = svg.getBoundingClientRect();
  var x = (ev.clientX - box.left) * Number(svg.getAttribute('width')) / box.width;
  var y = (ev.clientY - box.top) * Number(svg.getAttribute('height')) / box.height;
  var cell = Number(p[5]), size = Number(p[6]);
  var col = Math.floor((x - Number(p[3])) / cell), row = Math.floor((y - Number(p[4])) / cell);
  if (col < 0 || row < 0 || row > 6 || x - Number(p[3]) - col * cell > size || y - Number(p[4]) - row * cell > size) return null;
  var n = _stDayNum(p[0]) + col * 7 + row;
  if (n < _stDayNum(p[1]) || n > _stDayNum(p[2])) return null;
  var iso = _stDayISO(n);
  return _statsCache.index && _statsCache.index.nights.get(iso) ? iso : null;
}

// The period's nights as strips of weeks: the twelve months in one strip, a
// year per strip otherwise. A strip too long for the panel's width is cut in
// two at a month's start, so no cell gets too small to see or hit.
function _stDrawHeat(index, s, w) {
  var from = s.from + '-01';
  var to = s.to + '-' + _stPad(daysInMonth(Number(s.to.slice(0, 4)), Number(s.to.slice(5, 7))), 2);
  var strips = [];
  if (s.key === '12m') strips.push([_stDayNum(from), _stDayNum(to), '']);
  else {
    for (var y = Number(to.slice(0, 4)); y >= Number(from.slice(0, 4)); y--) {
      strips.push([Math.max(_stDayNum(from), _stDayNum(_stPad(y, 4) + '-01-01')),
        Math.min(_stDayNum(to), _stDayNum(_stPad(y, 4) + '-12-31')), s.key === 'all' ? String(y) : '']);
    }
  }
  var out = '';
  strips.forEach(function (st) {
    var weeks = Math.ceil((st[1] - st[0] + 7) / 7);
    if ((w - 24) / weeks >= 10 || st[1] - st[0] < 62) {
      out += _stHeatStrip(index, _stDayISO(st[0]), _stDayISO(st[1]), s.today, w, st[2]);
      return;
    }
    var mid = _stDayISO(Math.floor((st[0] + st[1]) / 2)).slice(0, 7) + '-01';
    out += _stHeatStrip(index, _stDayISO(st[0]), _stDayISO(_stDayNum(mid) - 1), s.today, w, st[2]) +
      _stHeatStrip(index, mid, _stDayISO(st[1]), s.today, w, '');
  });
  return out;
}

var _ST_NATURES = [
  { field: 'lucid', flag: 'lucidos', label: 'Lúcidos', cls: 'st-lucid' },
  { field: 'nightmare', flag: 'pesadillas', label: 'Pesadillas', cls: 'st-night' },
  { field: 'recurrent', flag: 'recurrentes', label: 'Recurrentes', cls: 'st-rec' }
];

function _stDrawNatures(s, w) {
  var h = 196, left = 40, right = 6, top = 12, bottom = 40;
  var pw = w - left - right, ph = h - top - bottom;
  var slot = pw / s.buckets.length;
  var bw = Math.max(1.5, Math.min(12, slot * 0.8 / 3));
  var yOf = function (v) { return top + ph - ph * v / 100; };
  var out = _stSvgOpen(w, h, 'Lucidez, pesadillas y recurrentes por ' + (s.unit === 'year' ? 'año' : 'mes'));
  out += _stYAxis(left, w - right, yOf, [0, 50, 100], function (v) { return v + ' %'; });
  s.buckets.forEach(function (b, i) {
    var x0 = left + slot * i + (slot - 3 * bw) / 2;
    _ST_NATURES.forEach(function (k, j) {
      var p = _stPct(b[k.field], b.dreams);
      if (!b[k.field]) return;
      var y = yOf(p);
      out += '<rect' + _stMarkAttrs({ period: b.key, flag: k.flag }, b.title + ', ' + k.label.toLowerCase() + ': ' + p + ' % (' +
        b[k.field] + ' de ' + _stDreamsWord(b.dreams) + ')', p) +
        ' data-kind="' + k.field + '" x="' + _stR(x0 + j * bw) + '" y="' + _stR(Math.min(y, top + ph - 1.5)) + '" width="' + _stR(bw - 0.5) +
        '" height="' + _stR(Math.max(1.5, top + ph - y)) + '"/>';
    });
  });
  out += _stXLabels(s, left, slot, h - bottom + 16);
  return out + '</svg>';
}

function _stTruncate(name, px) {
  var max = Math.max(4, Math.floor(px / 6.6));
  return name.length > max ? name.slice(0, max - 1) + '…' : name;
}

function _stDrawNames(list, field, range, w, what) {
  var row = 24, labelW = Math.min(130, Math.round(w * 0.36)), right = 34;
  var h = list.length * row + 4;
  var max = list.length ? list[0].n : 1;
  var bw = w - labelW - right - 8;
  var out = _stSvgOpen(w, h, what);
  list.forEach(function (e, i) {
    var y = i * row + 2;
    var len = Math.max(2, bw * e.n / max);
    var open = {};
    open[field] = e.name;
    open.period = range;
    out += '<g' + _stMarkAttrs(open, e.name + ': ' + _stDreamsWord(e.n), e.n) + '>' +
      '<rect class="st-hit" x="0" y="' + y + '" width="' + w + '" height="' + (row - 2) + '"/>' +
      '<text class="st-name" x="' + labelW + '" y="' + (y + 15) + '" text-anchor="end">' + esc(_stTruncate(e.name, labelW - 4)) + '</text>' +
      '<rect class="' + (field === 'sym' ? 'st-sym' : 'st-person') + '" x="' + (labelW + 8) + '" y="' + (y + 4) + '" width="' + _stR(len) +
      '" height="' + (row - 10) + '" rx="2"/>' +
      '<text class="st-val" x="' + _stR(labelW + 8 + len + 5) + '" y="' + (y + 15) + '">' + e.n + '</text></g>';
  });
  return out + '</svg>';
}

function _stDrawRatings(s, w) {
  var h = 196, left = 26, right = 8, top = 12, bottom = 40;
  var pw = w - left - right, ph = h - top - bottom;
  var slot = pw / s.buckets.length;
  var yOf = function (v) { return top + ph - ph * (v - 1) / 3; };
  var out = _stSvgOpen(w, h, 'Claridad e impacto por ' + (s.unit === 'year' ? 'año' : 'mes'));
  out += _stYAxis(left, w - right, yOf, [1, 2, 3, 4], String);
  [['clar', 'st-clar'], ['imp', 'st-imp']].forEach(function (k) {
    var d = '', pen = false;
    s.buckets.forEach(function (b, i) {
      if (!b.dreams) { pen = false; return; }
      var x = _stR(left + slot * (i + 0.5)), y = _stR(yOf(b[k[0]] / b.dreams));
      d += (pen ? 'L' : 'M') + x + ' ' + y;
      pen = true;
    });
    if (d) out += '<path class="st-line ' + k[1] + '" d="' + d + '"/>';
  });
  s.buckets.forEach(function (b, i) {
    if (!b.dreams) return;
    var x = _stR(left + slot * (i + 0.5));
    var c = _stMean(b.clar, b.dreams), m = _stMean(b.imp, b.dreams);
    out += '<g' + _stMarkAttrs({ period: b.key }, b.title + ': claridad ' + c + ', impacto ' + m + ' (' + _stDreamsWord(b.dreams) + ')') +
      ' data-clar="' + c + '" data-imp="' + m + '">' +
      '<rect class="st-hit" x="' + _stR(left + slot * i) + '" y="' + top + '" width="' + _stR(slot) + '" height="' + ph + '"/>' +
      '<circle class="st-dot st-clar" cx="' + x + '" cy="' + _stR(yOf(b.clar / b.dreams)) + '" r="3.5"/>' +
      '<rect class="st-dot st-imp" x="' + _stR(x - 3.2) + '" y="' + _stR(yOf(b.imp / b.dreams) - 3.2) + '" width="6.4" height="6.4"/></g>';
  });
  out += _stXLabels(s, left, slot, h - bottom + 16);
  return out + '</svg>';
}

function _stDrawElements(s, w) {
  var row = 26, labelW = Math.min(150, Math.round(w * 0.38)), right = 70;
  var h = 6 * row + 18;
  var bw = w - labelW - right - 8;
  var total = s.total.dreams;
  var out = _stSvgOpen(w, h, 'Los cinco elementos');
  var drawRow = function (y, label, n, cls, open) {
    var p = _stPct(n, total);
    var len = n > 0 ? Math.max(2, bw * n / total) : 0;
    var inner = '<text class="st-name" x="' + labelW + '" y="' + (y + 16) + '" text-anchor="end">' + esc(_stTruncate(label, labelW - 4)) + '</text>' +
      '<rect class="st-track" x="' + (labelW + 8) + '" y="' + (y + 5) + '" width="' + _stR(bw) + '" height="' + (row - 10) + '" rx="2"/>' +
      (len ? '<rect class="' + cls + '" x="' + (labelW + 8) + '" y="' + (y + 5) + '" width="' + _stR(len) + '" height="' + (row - 10) + '" rx="2"/>' : '') +
      '<text class="st-val" x="' + (labelW + 8 + _stR(bw) + 6) + '" y="' + (y + 16) + '">' + p + ' % · ' + n + '</text>';
    if (open && n > 0) {
      return '<g' + _stMarkAttrs(open, label + ': ' + p + ' % (' + _stDreamsWord(n) + ')', p) + ' data-count="' + n + '">' +
        '<rect class="st-hit" x="0" y="' + y + '" width="' + w + '" height="' + (row - 2) + '"/>' + inner + '</g>';
    }
    return '<g data-value="' + p + '" data-count="' + n + '">' + inner + '</g>';
  };
  s.elements.forEach(function (e, i) {
    out += drawRow(i * row, e.name + ' · ' + e.element, e.n, 'st-e-' + e.key, { tipo5: e.key, period: s.range });
  });
  out += '<line class="st-rule" x1="0" x2="' + w + '" y1="' + (5 * row + 8) + '" y2="' + (5 * row + 8) + '"/>';
  out += drawRow(5 * row + 14, 'Sin elemento', s.none, 'st-e-none', null);
  return out + '</svg>';
}

// ---- Tables -------------------------------------------------------------------
//
// The same numbers as the charts, plain digits; each first cell opens the
// diary as the chart's mark does.

function _stOpenCell(open, text) {
  var a = '';
  Object.keys(open).forEach(function (k) { a += ' data-' + k + '="' + esc(open[k]) + '"'; });
  return '<th scope="row"><button type="button" class="st-link" data-action="stats-open"' + a + '>' + esc(text) + '</button></th>';
}
function _stCell(v) { return '<td>' + (v === null || v === undefined ? '—' : esc(v)) + '</td>'; }
function _stTable(caption, heads, rows) {
  return '<table class="st-table"><caption>' + esc(caption) + '</caption><thead><tr>' +
    heads.map(function (hd) { return '<th scope="col">' + esc(hd) + '</th>'; }).join('') + '</tr></thead><tbody>' +
    rows.join('') + '</tbody></table>';
}
function _stUnitWord(s) { return s.unit === 'year' ? 'Año' : 'Mes'; }
function _stPeriodWords(s) { return s.key === '12m' ? 'los últimos 12 meses' : periodLabel(s.range); }

var _STATS_TABLES = {
  meses: function (s) {
    return _stTable('Sueños y noches recordadas por ' + _stUnitWord(s).toLowerCase() + ', ' + _stPeriodWords(s) + '. Las noches cuentan hasta hoy.',
      [_stUnitWord(s), 'Sueños', 'Noches con sueños', 'Noches transcurridas', 'Noches recordadas (%)'],
      s.buckets.map(function (b) {
        return '<tr>' + (b.dreams ? _stOpenCell({ period: b.key }, b.title) : '<th scope="row">' + esc(b.title) + '</th>') +
          _stCell(b.dreams) + _stCell(b.nights) + _stCell(b.elapsed) + _stCell(_stPct(b.nights, b.elapsed)) + '</tr>';
      }));
  },
  constancia: function (s, index) {
    var c = s.streaks.current, l = s.streaks.longest;
    var streaks = _stTable('Rachas de noches seguidas con sueños, en todo el diario', ['Racha', 'Noches', 'Desde', 'Hasta'], [
      '<tr><th scope="row">Actual</th>' + _stCell(c.n) + _stCell(c.from) + _stCell(c.to) + '</tr>',
      '<tr><th scope="row">La más larga</th>' + _stCell(l.n) + _stCell(l.from) + _stCell(l.to) + '</tr>'
    ]);
    var rows = [];
    index.nightList.forEach(function (iso) {
      var ym = iso.slice(0, 7);
      if (ym >= s.from && ym <= s.to) rows.push('<tr>' + _stOpenCell({ day: iso }, iso) + _stCell(index.nights.get(iso)) + '</tr>');
    });
    return streaks + _stTable('Noches con sueños, ' + _stPeriodWords(s) + ' (las noches sin sueños no se listan)', ['Noche', 'Sueños'], rows.reverse());
  },
  naturalezas: function (s) {
    return _stTable('Parte de los sueños lúcidos, pesadillas y recurrentes por ' + _stUnitWord(s).toLowerCase() + ', ' + _stPeriodWords(s),
      [_stUnitWord(s), 'Sueños', 'Lúcidos (%)', 'Pesadillas (%)', 'Recurrentes (%)'],
      s.buckets.map(function (b) {
        return '<tr>' + (b.dreams ? _stOpenCell({ period: b.key }, b.title) : '<th scope="row">' + esc(b.title) + '</th>') + _stCell(b.dreams) +
          _stCell(_stPct(b.lucid, b.dreams)) + _stCell(_stPct(b.nightmare, b.dreams)) + _stCell(_stPct(b.recurrent, b.dreams)) + '</tr>';
      }));
  },
  nombres: function (s) {
    var t = function (list, field, cap, head) {
      return _stTable(cap + ', ' + _stPeriodWords(s), [head, 'Sueños'], list.map(function (e) {
        var open = {};
        open[field] = e.name;
        open.period = s.range;
        return '<tr>' + _stOpenCell(open, e.name) + _stCell(e.n) + '</tr>';
      }));
    };
    return t(s.syms, 'sym', 'Los diez símbolos más frecuentes', 'Símbolo') + t(s.people, 'person', 'Los diez personajes más frecuentes', 'Personaje');
  },
  valoraciones: function (s) {
    return _stTable('Claridad e impacto medios (de 1 a 4) por ' + _stUnitWord(s).toLowerCase() + ', ' + _stPeriodWords(s),
      [_stUnitWord(s), 'Sueños', 'Claridad media', 'Impacto medio'],
      s.buckets.map(function (b) {
        return '<tr>' + (b.dreams ? _stOpenCell({ period: b.key }, b.title) : '<th scope="row">' + esc(b.title) + '</th>') + _stCell(b.dreams) +
          _stCell(_stMean(b.clar, b.dreams)) + _stCell(_stMean(b.imp, b.dreams)) + '</tr>';
      }));
  },
  elementos: function (s) {
    var rows = s.elements.map(function (e) {
      var label = e.name + ' · ' + e.element;
      return '<tr>' + (e.n ? _stOpenCell({ tipo5: e.key, period: s.range }, label) : '<th scope="row">' + esc(label) + '</th>') +
        _stCell(e.n) + _stCell(_stPct(e.n, s.total.dreams)) + '</tr>';
    });
    rows.push('<tr><th scope="row">Sin elemento</th>' + _stCell(s.none) + _stCell(_stPct(s.none, s.total.dreams)) + '</tr>');
    return _stTable('Elemento principal de los sueños, ' + _stPeriodWords(s), ['Elemento', 'Sueños', 'Parte (%)'], rows);
  }
};

// ---- The screen -----------------------------------------------------------------

var _STATS_PANELS = [
  { id: 'meses', title: 'Sueños por mes', wide: true },
  { id: 'constancia', title: 'Constancia', wide: true },
  { id: 'naturalezas', title: 'Lucidez, pesadillas y recurrentes', wide: false },
  { id: 'nombres', title: 'Símbolos y personajes', wide: false },
  { id: 'valoraciones', title: 'Claridad e impacto', wide: false },
  { id: 'elementos', title: 'Los cinco elementos', wide: false }
];

var _ST_HEAT_LEGEND = '<div class="st-legend" aria-hidden="true">Menos' +
  '<i class="st-cell"></i><i data-level="1"></i><i data-level="2"></i><i data-level="3"></i><i data-level="4"></i>Más</div>';

function _stLegend(items) {
  return '<div class="st-legend">' + items.map(function (it) {
    return '<span><i class="' + it[1] + '"></i>' + esc(it[0]) + '</span>';
  }).join('') + '</div>';
}

function _stPanelHTML(p) {
  var open = !!_statsTables[p.id];
  return '<section class="st-panel' + (p.wide ? ' st-wide' : '') + '" id="st-' + p.id + '" aria-labelledby="st-h-' + p.id + '">' +
    '<h3 class="st-h" id="st-h-' + p.id + '">' + esc(p.title) + '</h3>' +
    '<div class="st-chart"></div><p class="st-read"></p>' +
    '<button type="button" class="st-table-btn" data-action="stats-table" data-panel="' + p.id + '" aria-expanded="' + open +
    '" aria-controls="st-t-' + p.id + '">' + (open ? 'Ocultar la tabla' : 'Ver como tabla') + '</button>' +
    '<div class="st-tables" id="st-t-' + p.id + '"' + (open ? '' : ' hidden') + '></div></section>';
}

function _stFillPanel(p, s, index, w) {
  var box = document.getElementById('st-' + p.id);
  var chart = box.querySelector('.st-chart');
  var read = box.querySelector('.st-read');
  var html, text;
  if (p.id === 'meses') {
    html = _stDrawMonths(s, w);
    text = _stReadMonths(s);
  } else if (p.id === 'constancia') {
    html = _stDrawHeat(index, s, w) + _ST_HEAT_LEGEND;
    text = _stReadStreaks(s);
  } else if (p.id === 'naturalezas') {
    html = _stDrawNatures(s, w) + _stLegend([['Lúcidos', 'st-lucid'], ['Pesadillas', 'st-night'], ['Recurrentes', 'st-rec']]);
    text = _stReadNatures(s);
  } else if (p.id === 'nombres') {
    var half = w >= 560 ? Math.floor((w - 24) / 2) : w;
    var part = function (list, field, head, none) {
      return '<div class="st-names"><h4 class="st-sub">' + head + '</h4>' +
        (list.length ? _stDrawNames(list, field, s.range, half, head) : '<p class="st-none">' + none + '</p>') + '</div>';
    };
    html = '<div class="st-pair">' + part(s.syms, 'sym', 'Símbolos', 'Ningún símbolo marcado en este periodo.') +
      part(s.people, 'person', 'Personajes', 'Ningún personaje en este periodo.') + '</div>';
    text = _stReadNames(s);
  } else if (p.id === 'valoraciones') {
    html = _stDrawRatings(s, w) + _stLegend([['Claridad', 'st-clar'], ['Impacto', 'st-imp']]);
    text = _stReadRatings(s);
  } else {
    html = _stDrawElements(s, w);
    text = _stReadElements(s);
  }
  chart.innerHTML = html;
  read.textContent = text;
  var tables = box.querySelector('.st-tables');
  tables.innerHTML = _statsTables[p.id] ? _STATS_TABLES[p.id](s, index) : '';
}

// `recount` reads the journal again; choosing a period or resizing the
// window draws from the totals already counted.
function renderEstadisticas(recount) {
  var screen = document.getElementById('estadisticas');
  if (!screen) return;
  var s = _statsNow(recount !== false);
  var index = _statsCache.index;
  var periods = document.getElementById('st-periods');
  if (periods) {
    periods.innerHTML = statsPeriods(index).map(function (p) {
      return '<button type="button" class="fchip" data-action="stats-period" data-period="' + esc(p.key) + '" aria-pressed="' +
        (p.key === _statsPeriod) + '">' + esc(p.label) + '</button>';
    }).join('');
  }
  var note = document.getElementById('st-note');
  if (note) {
    note.hidden = !index.undated;
    note.textContent = index.undated
      ? (index.undated === 1 ? '1 sueño no tiene una fecha válida' : index.undated + ' sueños no tienen una fecha válida') + ' y no entra en estas cuentas.'
      : '';
    if (index.undated > 1) note.textContent = note.textContent.replace('no entra', 'no entran');
  }
  var body = document.getElementById('st-body');
  if (!body) return;
  if (!s.total.dreams) {
    body.innerHTML = emptyHTML('Aún no hay sueños en este periodo');
    return;
  }
  if (!body.querySelector('.st-panel')) body.innerHTML = '<div class="st-grid">' + _STATS_PANELS.map(_stPanelHTML).join('') + '</div>';
  // Widths are read for every panel before any is drawn, so the page is laid
  // out once.
  var widths = _STATS_PANELS.map(function (p) {
    var c = document.querySelector('#st-' + p.id + ' .st-chart');
    return Math.max(240, Math.floor(c ? c.clientWidth : 0) || 600);
  });
  _STATS_PANELS.forEach(function (p, i) { _stFillPanel(p, s, index, widths[i]); });
}

function _statsToggleTable(btn) {
  var id = btn.getAttribute('data-panel');
  _statsTables[id] = !_statsTables[id];
  var open = _statsTables[id];
  btn.setAttribute('aria-expanded', String(open));
  btn.textContent = open ? 'Ocultar la tabla' : 'Ver como tabla';
  var box = document.getElementById('st-t-' + id);
  if (!box) return;
  box.hidden = !open;
  box.innerHTML = open ? _STATS_TABLES[id](_statsCache.stats, _statsCache.index) : '';
}

function _statsOpen(el) {
  var fields = {};
  ['period', 'sym', 'person', 'tipo5', 'day', 'flag'].forEach(function (k) {
    var v = el.getAttribute('data-' + k);
    if (v !== null) fields[k] = v;
  });
  openDiaryOn(fields);
}

function _statsAction(el) {
  var action = el.getAttribute('data-action');
  if (action === 'stats-period') {
    _statsPeriod = el.getAttribute('data-period');
    renderEstadisticas(false);
    var again = document.querySelector('#st-periods [data-period="' + CSS.escape(_statsPeriod) + '"]');
    if (again) again.focus();
  } else if (action === 'stats-open') {
    _statsOpen(el);
  } else if (action === 'stats-table') {
    _statsToggleTable(el);
  }
}

(function bindEstadisticas() {
  var screen = document.getElementById('estadisticas');
  if (screen) {
    screen.addEventListener('click', function (ev) {
      var heat = ev.target.closest('svg[data-heat]');
      if (heat) {
        var night = _stNightAt(heat, ev);
        if (night) openDiaryOn({ day: night });
        return;
      }
      var el = ev.target.closest('[data-action]');
      if (el && screen.contains(el)) _statsAction(el);
    });
    // Chart marks are not buttons; Enter and Space work on them as on one.
    screen.addEventListener('keydown', function (ev) {
      if (ev.key !== 'Enter' && ev.key !== ' ') return;
      var el = ev.target.closest('[data-action][role="button"]');
      if (!el || el.tagName === 'BUTTON') return;
      ev.preventDefault();
      _statsAction(el);
    });
  }
  var nav = document.querySelector('.nav [data-screen="estadisticas"]');
  if (nav) nav.addEventListener('click', function () { go('estadisticas'); });
  document.addEventListener('journal-changed', function () {
    _statsCache = { index: null, stats: null };
    var shown = document.getElementById('estadisticas');
    if (shown && shown.classList.contains('active')) renderEstadisticas();
  });
  var pending = false;
  window.addEventListener('resize', function () {
    var shown = document.getElementById('estadisticas');
    if (pending || !shown || !shown.classList.contains('active')) return;
    pending = true;
    requestAnimationFrame(function () { pending = false; renderEstadisticas(false); });
  });
})();
