// Import from other journals: files or a folder chosen in the desktop's open
// dialog, read by the host within its limits, recognised here by their
// content, shown in a preview, and only then added to the active profile.
//
// Five shapes are recognised: a journal app's JSON export (alone or zipped,
// with its photos), a command-line journal's JSON export and its plain text,
// a ZIP of one JSON file per entry with an HTML body, Markdown files with or
// without YAML front matter (Velune's own export among them), and a dream
// folder of header-and-text files. Every body becomes the editor's markup
// through the editor's own allow-list; every night is a calendar date read
// in the entry's own time zone. An import only ever adds.

var _IMP_JSON_DEPTH = 64;
var _IMP_FORMATS = {
  journalJSON: 'la exportación JSON de una aplicación de diario',
  cliJSON: 'la exportación JSON de un diario de línea de órdenes',
  cliText: 'el texto plano de un diario de línea de órdenes',
  entryJSON: 'archivos JSON de una entrada cada uno',
  markdown: 'archivos Markdown',
  dreamFolder: 'una carpeta de sueños (.dre)'
};

// ---- Dates -----------------------------------------------------------------

function _impPad(n, w) {
  return String(n).padStart(w, '0');
}

// True for a real calendar date "YYYY-MM-DD".
function _impIsDate(s) {
  var m = /^(\d{4})-(\d\d)-(\d\d)$/.exec(String(s));
  if (!m) return false;
  var d = new Date(Date.UTC(2000, 0, 1));
  d.setUTCFullYear(Number(m[1]), Number(m[2]) - 1, Number(m[3]));
  return d.getUTCMonth() === Number(m[2]) - 1 && d.getUTCDate() === Number(m[3]);
}

// The calendar date of the moment `ms` in the time zone `zone` (a name such
// as "America/Mexico_City"), or null when the zone is unknown.
function localDateIn(ms, zone) {
  if (typeof zone !== 'string' || !zone) return null;
  try {
    var parts = new Intl.DateTimeFormat('en-US', { timeZone: zone, year: 'numeric', month: '2-digit', day: '2-digit' })
      .formatToParts(new Date(ms));
    var get = function (type) { return parts.find(function (p) { return p.type === type; }).value; };
    var date = _impPad(get('year'), 4) + '-' + get('month') + '-' + get('day');
    return _impIsDate(date) ? date : null;
  } catch (e) {
    return null;
  }
}

// The calendar date of the moment `ms` on this computer.
function _impHereDate(ms) {
  var d = new Date(ms);
  return _impPad(d.getFullYear(), 4) + '-' + _impPad(d.getMonth() + 1, 2) + '-' + _impPad(d.getDate(), 2);
}

// The date at the start of a text ("2024-03-02", "2024-03-02 23:30",
// "2024-03-02T23:30:00+01:00"): the calendar date as written, in the zone
// it was written in.
function _impLeadingDate(v) {
  var m = /^\s*(\d{4}-\d\d-\d\d)(?![\d])/.exec(typeof v === 'string' ? v : '');
  return m && _impIsDate(m[1]) ? m[1] : null;
}

// The moment of a local date and time on this computer, built from its
// parts (never by parsing a date-only text, which reads as UTC).
function _impHereMoment(date, hours, minutes) {
  var m = /^(\d{4})-(\d\d)-(\d\d)$/.exec(date);
  var d = new Date(2000, 0, 1, 0, 0, 0, 0);
  d.setFullYear(Number(m[1]), Number(m[2]) - 1, Number(m[3]));
  d.setHours(hours || 0, minutes || 0, 0, 0);
  return d.getTime();
}

function _impLongDate(iso) {
  var m = /^(\d{4})-(\d\d)-(\d\d)$/.exec(iso);
  var d = new Date(2000, 0, 1);
  d.setFullYear(Number(m[1]), Number(m[2]) - 1, Number(m[3]));
  return d.toLocaleDateString('es-ES', { day: 'numeric', month: 'long', year: 'numeric' });
}

// ---- The readers -------------------------------------------------------------

// The Markdown and YAML readers are the two largest scripts of the page and
// only an import uses them, so they are loaded when the first import begins,
// not at every start. A load that failed is tried again by the next import.
var _IMP_READERS = [
  { src: 'js/vendor/markdown-it.min.js', here: function () { return typeof markdownit === 'function'; } },
  { src: 'js/vendor/yaml.js', here: function () { return typeof YAML === 'object' && YAML !== null; } },
];
var _impReaders = null;

// Resolves true once the script has run, false when it could not be loaded.
function _impScript(src) {
  return new Promise(function (resolve) {
    var script = document.createElement('script');
    script.src = src;
    script.onload = function () { resolve(true); };
    script.onerror = function () {
      script.remove();
      resolve(false);
    };
    document.head.appendChild(script);
  });
}

// Resolves once `markdownit` and `YAML` are there.
function loadImportReaders() {
  if (!_impReaders) {
    var missing = _IMP_READERS.filter(function (r) { return !r.here(); });
    _impReaders = Promise.all(missing.map(function (r) { return _impScript(r.src); })).then(function () {
      _impReaders = null;
      if (!_IMP_READERS.every(function (r) { return r.here(); })) {
        throw new Error('Velune no pudo cargar su lector de Markdown y YAML');
      }
    });
  }
  return _impReaders;
}

// ---- Bodies ----------------------------------------------------------------

var _impMd = null;

// Markdown renders to markup that then goes through the editor's allow-list;
// inline HTML is let through to it (Velune's own export writes underline
// that way), so whatever else it holds is dropped there.
function _impMarkdownHTML(text) {
  if (!_impMd) _impMd = markdownit({ html: true, linkify: false, typographer: false });
  return _impMd.render(text);
}

var _IMP_BLOCKS = /^(P|DIV|H1|H2|H3|H4|H5|H6|UL|OL|LI|BLOCKQUOTE|PRE|HR|TABLE|TR|TD|TH)$/;

// Shapes parsed markup towards what the editor writes before the allow-list
// sees it: lower headings become the editor's second level, preformatted
// text a paragraph with its line breaks, and the line ends a converter
// leaves between blocks and after breaks go.
function _impShape(root) {
  var doc = root.ownerDocument;
  var kids = Array.prototype.slice.call(root.childNodes);
  kids.forEach(function (n, i) {
    if (n.nodeType === 3) {
      var prev = kids[i - 1], next = kids[i + 1];
      var edgePrev = !prev || (prev.nodeType === 1 && _IMP_BLOCKS.test(prev.tagName));
      var edgeNext = !next || (next.nodeType === 1 && _IMP_BLOCKS.test(next.tagName));
      if (!/\S/.test(n.data) && (edgePrev || edgeNext) && /\n/.test(n.data)) {
        n.remove();
        return;
      }
      var data = n.data;
      if (prev && prev.nodeType === 1 && prev.tagName === 'BR') data = data.replace(/^\n/, '');
      if (edgePrev) data = data.replace(/^\n+/, '');
      if (edgeNext) data = data.replace(/\n+$/, '');
      data = data.replace(/\n/g, ' ');
      if (data !== n.data) n.data = data;
      return;
    }
    if (n.nodeType !== 1) return;
    var tag = n.tagName;
    if (/^H[3-6]$/.test(tag)) {
      var h = doc.createElement('h2');
      while (n.firstChild) h.appendChild(n.firstChild);
      n.replaceWith(h);
      n = h;
    } else if (tag === 'PRE') {
      var p = doc.createElement('p');
      String(n.textContent).replace(/\n$/, '').split('\n').forEach(function (line, j) {
        if (j) p.appendChild(doc.createElement('br'));
        if (line) p.appendChild(doc.createTextNode(line));
      });
      n.replaceWith(p);
      return;
    } else if (tag === 'HR') {
      n.remove();
      return;
    }
    _impShape(n);
  });
}

// The editor's stored markup for markup from elsewhere.
function importedBody(html) {
  var tpl = document.createElement('template');
  tpl.innerHTML = String(html || '');
  _impShape(tpl.content);
  var box = document.createElement('div');
  box.appendChild(sanitizeBody(tpl.innerHTML));
  // Blocks left empty once images and the like are gone show nothing.
  Array.prototype.slice.call(box.querySelectorAll('p,div,h1,h2,li,ul,ol,blockquote')).reverse().forEach(function (el) {
    if (!/\S/.test(el.textContent) && !el.querySelector('br')) el.remove();
  });
  return box.innerHTML.trim();
}

function _impBodyFromMarkdown(text) {
  return importedBody(_impMarkdownHTML(text));
}

// Plain text: paragraphs at blank lines, line breaks kept.
function _impBodyFromText(text) {
  var box = document.createElement('div');
  String(text || '').replace(/\r\n?/g, '\n').trim().split(/\n[ \t]*\n+/).forEach(function (block) {
    block = block.replace(/^\s+|\s+$/g, '');
    if (!block) return;
    var p = document.createElement('p');
    block.split('\n').forEach(function (line, i) {
      if (i) p.appendChild(document.createElement('br'));
      if (line) p.appendChild(document.createTextNode(line));
    });
    box.appendChild(p);
  });
  return importedBody(box.innerHTML);
}

// ---- Small readers ---------------------------------------------------------

function _impText(v) {
  return typeof v === 'string' ? v : typeof v === 'number' && isFinite(v) ? String(v) : '';
}

// Names from a list or from a text of names separated by commas (or by
// spaces when there is no comma), without the marks other tools put before
// a tag, each once.
function _impNames(v) {
  var list = Array.isArray(v) ? v : typeof v === 'string' ? v.split(/,/.test(v) ? ',' : /\s+/) : [];
  var seen = new Set(), out = [];
  list.forEach(function (x) {
    var name = _impText(x).trim().replace(/^[@#]+/, '').trim();
    var key = name.toLowerCase();
    if (!name || seen.has(key)) return;
    seen.add(key);
    out.push(name);
  });
  return out;
}

function _impLevel(v) {
  var n = typeof v === 'number' ? v : typeof v === 'string' && /^\d$/.test(v.trim()) ? Number(v) : 0;
  return Number.isInteger(n) && n >= 0 && n <= 3 ? n : 0;
}

// True when no list or record inside a JSON text is nested deeper than the
// limit; a deeper one could exhaust the parser's stack.
function _impShallowJSON(text) {
  var depth = 0, inString = false;
  for (var i = 0; i < text.length; i++) {
    var c = text.charCodeAt(i);
    if (inString) {
      if (c === 92) i++;
      else if (c === 34) inString = false;
    } else if (c === 34) {
      inString = true;
    } else if (c === 91 || c === 123) {
      if (++depth > _IMP_JSON_DEPTH) return false;
    } else if (c === 93 || c === 125) {
      depth--;
    }
  }
  return true;
}

function _impParseJSON(text) {
  if (!_impShallowJSON(text)) throw new Error('tiene listas anidadas a más de ' + _IMP_JSON_DEPTH + ' niveles; no parece un diario');
  try {
    return cleanJSON(JSON.parse(text));
  } catch (e) {
    throw new Error('no es un JSON válido');
  }
}

// A YAML header read with the core schema only: aliases, custom tags and
// anything the parser complains about are refused, so a header can neither
// multiply itself nor ask for types of its own.
var _IMP_YAML_TAGS = /^tag:yaml\.org,2002:(str|int|float|bool|null|map|seq)$/;

function _impYAML(text) {
  var doc = YAML.parseDocument(text, { schema: 'core', uniqueKeys: true, prettyErrors: false });
  if (doc.errors.length) throw new Error('su cabecera YAML no se entiende');
  var refused = null;
  YAML.visit(doc, {
    Alias: function () {
      refused = 'su cabecera YAML usa alias (*…), que Velune no lee';
      return YAML.visit.BREAK;
    },
    Node: function (key, node) {
      if (node.tag && !_IMP_YAML_TAGS.test(node.tag)) {
        refused = 'su cabecera YAML usa la etiqueta «' + node.tag + '», que Velune no lee';
        return YAML.visit.BREAK;
      }
    }
  });
  if (refused) throw new Error(refused);
  if (doc.warnings.length) throw new Error('su cabecera YAML usa etiquetas que Velune no lee');
  var data = doc.toJS({ maxAliasCount: 0 });
  if (data === null || data === undefined) return {};
  if (!isRecord(data)) throw new Error('su cabecera YAML no es una lista de campos');
  return cleanJSON(data);
}

// ---- The formats -------------------------------------------------------------
//
// Each reader gives the entries of one file as found records:
// { id, date, created, title, body, syms, personajes, lucidez, claridad,
//   impacto, tipo5mix, polo, flags, starred, attachments }, and the problems
// of the entries it could not read.

function _impFound(fields) {
  return Object.assign({ id: null, created: null, title: '', body: '', syms: [], personajes: [], lucidez: 0, claridad: 0,
    impacto: 0, tipo5mix: [], polo: null, flags: {}, starred: false, attachments: 0 }, fields);
}

function _impEntryName(file, i) {
  return file.name + ', entrada ' + (i + 1);
}

// A journal app's export: {metadata, entries: [{uuid, creationDate (UTC),
// timeZone, text (Markdown), tags, starred, photos…}]}.
function _impJournalJSON(data, file, out) {
  data.entries.forEach(function (e, i) {
    var where = _impEntryName(file, i);
    if (!isRecord(e)) return out.problems.push({ name: where, reason: 'no es una entrada' });
    var ms = typeof e.creationDate === 'string' ? Date.parse(e.creationDate) : NaN;
    if (!isFinite(ms)) return out.problems.push({ name: where, reason: 'no tiene una fecha que se entienda' });
    var date = localDateIn(ms, e.timeZone) || _impHereDate(ms);
    var text = _impText(e.text).replace(/\u200b/g, '').replace(/\r\n?/g, '\n');
    var title = '';
    var first = /^[ \t]*#{1,6}[ \t]+(.*?)[ \t#]*(?:\n|$)/.exec(text);
    if (first) {
      title = first[1].replace(/\\([!-/:-@[-`{-~])/g, '$1').trim();
      text = text.slice(first[0].length);
    }
    var attachments = 0;
    ['photos', 'videos', 'audios', 'pdfAttachments'].forEach(function (k) {
      if (Array.isArray(e[k])) attachments += e[k].length;
    });
    out.entries.push(_impFound({ where: where, id: typeof e.uuid === 'string' && e.uuid ? e.uuid : null, date: date, created: ms,
      title: title, body: _impBodyFromMarkdown(text), syms: _impNames(e.tags), starred: e.starred === true, attachments: attachments }));
  });
}

// A command-line journal's JSON: {tags, entries: [{title, body, date, time,
// tags, starred}]}, dates and times local to whoever wrote them.
function _impCliJSON(data, file, out) {
  data.entries.forEach(function (e, i) {
    var where = _impEntryName(file, i);
    if (!isRecord(e)) return out.problems.push({ name: where, reason: 'no es una entrada' });
    var date = _impLeadingDate(e.date);
    if (!date) return out.problems.push({ name: where, reason: 'no tiene una fecha que se entienda' });
    var t = /^(\d{1,2}):(\d\d)/.exec(_impText(e.time));
    out.entries.push(_impFound({ where: where, date: date, created: _impHereMoment(date, t ? Number(t[1]) : 0, t ? Number(t[2]) : 0),
      title: _impText(e.title).trim(), body: _impBodyFromText(_impText(e.body)), syms: _impNames(e.tags), starred: e.starred === true }));
  });
}

var _IMP_CLI_LINE = /^\[(\d{4}-\d\d-\d\d) (\d{1,2}):(\d\d)(?::\d\d)?(?: ?([AaPp])[Mm])?\](\*?)[ \t]?(.*)$/;

function _impTags(text) {
  var tags = [];
  text.replace(/(^|[\s(])@([\p{L}\p{N}_][\p{L}\p{N}_-]*)/gu, function (m, before, name) { tags.push(name); return m; });
  return _impNames(tags);
}

// The same journal's plain text: "[YYYY-MM-DD HH:MM] Title" lines, each
// followed by its body, @tags anywhere.
function _impCliText(text, file, out) {
  var current = null, n = 0;
  var finish = function () {
    if (!current) return;
    var body = current.lines.join('\n');
    current.found.body = _impBodyFromText(body);
    current.found.syms = _impTags(current.found.title + '\n' + body);
    out.entries.push(current.found);
  };
  text.replace(/\r\n?/g, '\n').split('\n').forEach(function (line) {
    var m = _IMP_CLI_LINE.exec(line);
    if (!m) {
      if (current) current.lines.push(line);
      return;
    }
    finish();
    var where = _impEntryName(file, n++);
    var hours = Number(m[2]) % 24;
    if (m[4]) hours = Number(m[2]) % 12 + (/p/i.test(m[4]) ? 12 : 0);
    if (!_impIsDate(m[1])) {
      current = null;
      out.problems.push({ name: where, reason: 'no tiene una fecha que se entienda' });
      return;
    }
    current = { lines: [], found: _impFound({ where: where, date: m[1], created: _impHereMoment(m[1], hours, Number(m[3])),
      title: m[6].trim(), starred: m[5] === '*' }) };
  });
  finish();
}

// One entry per JSON file: {id, title, text (HTML), date_journal (ms),
// timezone, tags, favourite, photos}.
function _impEntryJSON(e, file, out) {
  var ms = e.date_journal;
  if (!isFinite(ms)) return out.problems.push({ name: file.name, reason: 'no tiene una fecha que se entienda' });
  var attachments = Array.isArray(e.photos) ? e.photos.length : 0;
  out.entries.push(_impFound({ where: file.name, id: typeof e.id === 'string' && e.id ? e.id : null,
    date: localDateIn(ms, e.timezone) || _impHereDate(ms), created: ms, title: _impText(e.title).trim(),
    body: importedBody(_impText(e.text)), syms: _impNames(e.tags), starred: e.favourite === true, attachments: attachments }));
}

function _impFlags(list, table) {
  var flags = {};
  var keys = Array.isArray(list) ? list.map(_impText) : [];
  table.forEach(function (t) { if (keys.indexOf(t.key) !== -1) flags[t.key] = true; });
  return flags;
}

// Markdown, with or without YAML front matter. With one, the fields are
// Velune's own export keys and the usual ones of note and site tools.
function _impMarkdown(text, file, out) {
  text = text.replace(/\r\n?/g, '\n');
  var fm = null;
  var head = /^---[ \t]*\n([\s\S]*?\n)?(?:---|\.\.\.)[ \t]*(?:\n|$)/.exec(text);
  if (head) {
    try {
      fm = _impYAML(head[1] || '');
    } catch (e) {
      out.problems.push({ name: file.name, reason: e.message });
      return;
    }
    text = text.slice(head[0].length);
  }
  fm = fm || {};
  var stem = file.name.replace(/^.*\//, '').replace(/\.[^.]*$/, '');
  var date = _impLeadingDate(_impText(fm.date)) || (/(\d{4}-\d\d-\d\d)/.exec(stem) || [])[1] || null;
  if (date && !_impIsDate(date)) date = null;
  if (!date && file.modified > 0) date = _impHereDate(file.modified);
  if (!date) return out.problems.push({ name: file.name, reason: 'no tiene una fecha que se entienda' });
  var title;
  if (Object.prototype.hasOwnProperty.call(fm, 'title') || Object.prototype.hasOwnProperty.call(fm, 'id')) {
    title = _impText(fm.title).trim();
  } else {
    var first = /^\s*#{1,6}[ \t]+(.*?)[ \t#]*(?:\n|$)/.exec(text);
    if (first) {
      title = first[1].replace(/\\([!-/:-@[-`{-~])/g, '$1').trim();
      text = text.slice(first[0].length);
    } else {
      title = stem.replace(/^\d{4}-\d\d-\d\d[-_ ]*/, '').trim();
    }
  }
  var created = typeof fm.created === 'string' ? Date.parse(fm.created) : NaN;
  if (!isFinite(created)) created = file.modified > 0 ? file.modified : null;
  var lucidez = _impLevel(fm.lucidity);
  if (!lucidez && (fm.lucid === true || fm.lucid === 'true')) lucidez = 2;
  var flags = Object.assign(_impFlags(fm.nature, NATURALEZAS), _impFlags(fm.types, TIPOS_ONIRICOS));
  out.entries.push(_impFound({ where: file.name, id: typeof fm.id === 'string' && fm.id ? fm.id : null, date: date, created: created,
    title: title, body: _impBodyFromMarkdown(text), syms: _impNames(fm.tags), personajes: _impNames(fm.people),
    lucidez: lucidez, claridad: _impLevel(fm.clarity), impacto: _impLevel(fm.impact),
    tipo5mix: Array.isArray(fm.elements) ? fm.elements.map(_impText).filter(Boolean) : [],
    polo: fm.pole === 'pura' || fm.pole === 'bloqueo' ? fm.pole : null, flags: flags, starred: fm.starred === true }));
}

var _IMP_DRE_HEADER = /^([A-Za-z]+):\t(.*)$/;

function _impIsDre(text) {
  var first = text.split('\n', 1)[0];
  var m = _IMP_DRE_HEADER.exec(first.replace(/\r$/, ''));
  return !!m && /^(Id|Date|Title|People|Places|Tags|Lucid)$/.test(m[1]);
}

// A dream folder's file: "Name:<TAB>value" headers, a blank line, the text.
function _impDre(text, file, out) {
  var lines = text.replace(/\r\n?/g, '\n').split('\n');
  var headers = {}, i = 0;
  for (; i < lines.length && lines[i] !== ''; i++) {
    var m = _IMP_DRE_HEADER.exec(lines[i]);
    if (m) headers[m[1].toLowerCase()] = m[2].trim();
  }
  var date = _impLeadingDate(headers.date);
  if (!date) return out.problems.push({ name: file.name, reason: 'no tiene una fecha que se entienda' });
  var t = /\d{4}-\d\d-\d\d[ T](\d{1,2}):(\d\d)/.exec(headers.date);
  out.entries.push(_impFound({ where: file.name, date: date,
    created: _impHereMoment(date, t ? Number(t[1]) : 0, t ? Number(t[2]) : 0), title: headers.title || '',
    body: _impBodyFromText(lines.slice(i + 1).join('\n')),
    syms: _impNames([].concat(_impNames(headers.tags || ''), _impNames(headers.places || ''))),
    personajes: _impNames(headers.people || ''),
    lucidez: /^(yes|y|true|1|s[ií])$/i.test(headers.lucid || '') ? 2 : 0 }));
}

// Reads one text file, by what it holds; its name only tells Markdown from
// an unknown text. A shape is named in the preview once an entry of it was
// read.
function _impReadFile(file, out) {
  var before = out.entries.length;
  var shape = _impReadShape(file, out);
  if (shape && out.entries.length > before) out.formats.add(shape);
}

function _impReadShape(file, out) {
  var text = file.text;
  var trimmed = text.replace(/^\s+/, '');
  if (/^---[ \t]*\r?\n/.test(text)) {
    _impMarkdown(text, file, out);
    return 'markdown';
  }
  if (_IMP_CLI_LINE.test(trimmed.split('\n', 1)[0].replace(/\r$/, ''))) {
    _impCliText(trimmed, file, out);
    return 'cliText';
  }
  if (/^[[{]/.test(trimmed)) {
    var data;
    try {
      data = _impParseJSON(text);
    } catch (e) {
      out.problems.push({ name: file.name, reason: e.message });
      return null;
    }
    if (isRecord(data) && isRecord(data.metadata) && Array.isArray(data.entries)) {
      _impJournalJSON(data, file, out);
      return 'journalJSON';
    }
    if (isRecord(data) && Array.isArray(data.entries)) {
      _impCliJSON(data, file, out);
      return 'cliJSON';
    }
    if (isRecord(data) && typeof data.date_journal === 'number' && typeof data.text === 'string') {
      _impEntryJSON(data, file, out);
      return 'entryJSON';
    }
    if (isRecord(data) && Array.isArray(data.dreams) && Object.prototype.hasOwnProperty.call(data, 'version')) {
      out.problems.push({ name: file.name, reason: 'es una copia de seguridad de Velune: ábrela con «Restaurar copia»' });
      return null;
    }
    out.problems.push({ name: file.name, reason: 'es un JSON que Velune no sabe importar' });
    return null;
  }
  if (_impIsDre(text)) {
    _impDre(text, file, out);
    return 'dreamFolder';
  }
  if (/\.(md|markdown|txt|text)$/i.test(file.name)) {
    _impMarkdown(text, file, out);
    return 'markdown';
  }
  out.problems.push({ name: file.name, reason: 'no tiene un formato que Velune sepa importar' });
  return null;
}

// Everything the host read, as found records, problems and counts. The
// readers must be loaded (loadImportReaders).
function readImported(read) {
  var out = { entries: [], problems: [], attachments: 0, formats: new Set() };
  var sources = read && Array.isArray(read.sources) ? read.sources : [];
  sources.forEach(function (source) {
    var files = Array.isArray(source.files) ? source.files : [];
    var before = out.entries.length;
    var attachmentFiles = 0;
    files.forEach(function (f) {
      if (!isRecord(f) || typeof f.name !== 'string') return;
      var file = { name: source.kind === 'file' ? f.name : source.name + '/' + f.name, text: f.text,
        modified: typeof f.modified === 'number' ? f.modified : 0 };
      var base = f.name.replace(/^.*\//, '');
      if (f.attachment === true) {
        attachmentFiles++;
        return;
      }
      if (typeof f.problem === 'string') return out.problems.push({ name: file.name, reason: f.problem });
      if (typeof f.text !== 'string') return;
      // A dream folder's marker and a folder's own description are no dreams.
      if (base === '.dreamdir' || /^readme\.(md|markdown|txt)$/i.test(base)) return;
      _impReadFile(file, out);
    });
    var referenced = 0;
    for (var i = before; i < out.entries.length; i++) referenced += out.entries[i].attachments;
    out.attachments += Math.max(attachmentFiles, referenced);
  });
  out.entries.forEach(function (e) {
    if (!e.title && !e.body) {
      out.problems.push({ name: e.where, reason: 'está vacía' });
      e.empty = true;
    }
  });
  out.entries = out.entries.filter(function (e) { return !e.empty; });
  return out;
}

// ---- The plan ----------------------------------------------------------------

function _impTitleKey(date, title, body) {
  var t = String(title || '').trim().toLowerCase();
  return date + '\n' + (t ? 't:' + t : 'b:' + htmlToText(body).toLowerCase());
}

// A dream record as the editor builds one.
function _impRecord(e) {
  var known = e.tipo5mix.filter(function (k) { return typeof t5 === 'function' && t5(k); });
  var rec = {
    id: e.id || uid(),
    created: typeof e.created === 'number' && isFinite(e.created) ? e.created : Date.now(),
    date: e.date,
    title: e.title,
    body: e.body,
    syms: e.syms.slice(),
    personajes: e.personajes.slice(),
    claridad: e.claridad,
    impacto: e.impacto,
    lucidez: e.lucidez,
    tipo5: known.length ? known[0] : null,
    tipo5mix: e.tipo5mix.slice(),
    polo: e.polo
  };
  NATURALEZAS.forEach(function (n) { rec[n.key] = e.flags[n.key] === true; });
  TIPOS_ONIRICOS.forEach(function (t) { rec[t.key] = e.flags[t.key] === true; });
  return rec;
}

// What an import would do to the journal as it is: the dreams to add, those
// already there (same identifier, or same night and title), and the symbols
// and characters the libraries lack.
function importPlan(found, journal, symbolList, peopleList) {
  var ids = new Set(), keys = new Set();
  journal.forEach(function (d) {
    if (!isRecord(d)) return;
    if (typeof d.id === 'string') ids.add(d.id);
    keys.add(_impTitleKey(d.date, d.title, d.body));
  });
  var plan = { add: [], skipped: [], symbols: [], people: [], starred: 0 };
  var newSym = new Map(), newPerson = new Map();
  var has = function (list, name) {
    var want = name.toLowerCase();
    return list.some(function (x) { return isRecord(x) && String(x.name).toLowerCase() === want; });
  };
  found.entries.forEach(function (e) {
    var key = _impTitleKey(e.date, e.title, e.body);
    if ((e.id && ids.has(e.id)) || keys.has(key)) {
      plan.skipped.push(e);
      return;
    }
    if (e.id) ids.add(e.id);
    keys.add(key);
    if (e.starred) plan.starred++;
    plan.add.push(_impRecord(e));
    e.syms.forEach(function (s) {
      if (!has(symbolList, s) && !newSym.has(s.toLowerCase())) newSym.set(s.toLowerCase(), { name: s, evoc: '', source: 'custom' });
    });
    e.personajes.forEach(function (p) {
      if (!has(peopleList, p) && !newPerson.has(p.toLowerCase())) newPerson.set(p.toLowerCase(), { name: p, source: 'custom' });
    });
  });
  plan.symbols = Array.from(newSym.values());
  plan.people = Array.from(newPerson.values());
  return plan;
}

// ---- The preview -------------------------------------------------------------

function _impCount(n, one, many) {
  return n + ' ' + (n === 1 ? one : many);
}

function _impPara(box, text, cls) {
  var p = document.createElement('p');
  p.textContent = text;
  if (cls) p.className = cls;
  box.appendChild(p);
  return p;
}

function _impList(box, items) {
  var ul = document.createElement('ul');
  ul.className = 'imp-list';
  items.forEach(function (text) {
    var li = document.createElement('li');
    li.textContent = text;
    ul.appendChild(li);
  });
  box.appendChild(ul);
}

var _IMP_SHOWN = 12;

function _impSome(items) {
  return items.length > _IMP_SHOWN ? items.slice(0, _IMP_SHOWN).concat(['y ' + (items.length - _IMP_SHOWN) + ' más']) : items;
}

// Draws the preview into the dialog's box; user texts only ever as text.
function _impDrawPreview(box, found, plan) {
  box.replaceChildren();
  var h = document.createElement('h2');
  h.className = 'imp-title';
  h.id = 'import-title';
  h.textContent = 'Importar de otra aplicación';
  box.appendChild(h);
  if (found.formats.size) {
    _impPara(box, 'Formato reconocido: ' + Array.from(found.formats).map(function (f) { return _IMP_FORMATS[f]; }).join('; ') + '.');
  }
  if (plan.add.length) {
    var dates = plan.add.map(function (d) { return d.date; }).sort();
    var from = _impLongDate(dates[0]), to = _impLongDate(dates[dates.length - 1]);
    _impPara(box, 'Se añadirán ' + _impCount(plan.add.length, 'sueño', 'sueños') +
      (from === to ? ', de la noche del ' + from : ', de las noches del ' + from + ' al ' + to) + '.', 'imp-main');
  } else {
    _impPara(box, 'No hay ningún sueño nuevo que importar. Tu diario no cambiará.', 'imp-main');
  }
  if (plan.skipped.length) {
    _impPara(box, _impCount(plan.skipped.length, 'sueño ya está', 'sueños ya están') +
      ' en tu diario (con el mismo identificador, o la misma noche y el mismo título) y no se importará' + (plan.skipped.length === 1 ? '' : 'n') + ':');
    _impList(box, _impSome(plan.skipped.map(function (e) { return (e.title || 'Sin título') + ' (' + _impLongDate(e.date) + ')'; })));
  }
  if (plan.symbols.length) {
    _impPara(box, 'Se añadirán a tu biblioteca ' + _impCount(plan.symbols.length, 'símbolo nuevo', 'símbolos nuevos') + ': ' +
      plan.symbols.map(function (s) { return s.name; }).join(', ') + '.');
  }
  if (plan.people.length) {
    _impPara(box, 'Se añadirán ' + _impCount(plan.people.length, 'personaje nuevo', 'personajes nuevos') + ': ' +
      plan.people.map(function (p) { return p.name; }).join(', ') + '.');
  }
  if (found.attachments) {
    _impPara(box, _impCount(found.attachments, 'adjunto', 'adjuntos') + ' (fotos, audios u otros archivos) no se ' +
      (found.attachments === 1 ? 'importa' : 'importan') + ': Velune solo guarda el texto de tus sueños.');
  }
  if (plan.starred) {
    _impPara(box, _impCount(plan.starred, 'entrada está marcada', 'entradas están marcadas') +
      ' como favorita' + (plan.starred === 1 ? '' : 's') + '; Velune no tiene favoritos, así que ' +
      (plan.starred === 1 ? 'se importa' : 'se importan') + ' como las demás.');
  }
  if (found.problems.length) {
    _impPara(box, 'No se ' + (found.problems.length === 1 ? 'pudo leer 1 entrada' : 'pudieron leer ' + found.problems.length + ' entradas') +
      ', que no se importará' + (found.problems.length === 1 ? '' : 'n') + ':', 'imp-warn');
    _impList(box, _impSome(found.problems.map(function (p) { return p.name + ': ' + p.reason + '.'; })));
  }
}

// Shows the preview and resolves with true for "Importar N sueños", false
// for "Cancelar" or Escape.
function _impAsk(found, plan) {
  var dlg = document.getElementById('import-dialog');
  var box = document.getElementById('import-preview');
  var row = document.getElementById('import-buttons');
  if (!dlg || !box || !row || dlg.hasAttribute('open')) return Promise.resolve(false);
  _impDrawPreview(box, found, plan);
  row.replaceChildren();
  return new Promise(function (resolve) {
    var finish = function (value) {
      dlg.removeEventListener('cancel', onCancel);
      if (typeof dlg.close === 'function') dlg.close(); else dlg.removeAttribute('open');
      resolve(value);
    };
    var onCancel = function (ev) { ev.preventDefault(); finish(false); };
    dlg.addEventListener('cancel', onCancel);
    var button = function (label, cls, value) {
      var b = document.createElement('button');
      b.type = 'button';
      b.className = cls;
      b.textContent = label;
      b.addEventListener('click', function () { finish(value); }, { once: true });
      row.appendChild(b);
      return b;
    };
    var cancel = button('Cancelar', 'btn', false);
    var go = plan.add.length ? button('Importar ' + _impCount(plan.add.length, 'sueño', 'sueños'), 'btn primary', true) : null;
    if (typeof dlg.showModal === 'function') dlg.showModal(); else dlg.setAttribute('open', '');
    (go || cancel).focus();
  });
}

// ---- The import ------------------------------------------------------------------

function _impStatus(text) {
  var el = document.getElementById('import-stat');
  if (el) el.textContent = text;
}

var _impBusy = false;

async function importFromOtherApp() {
  if (_impBusy) return;
  var host = window.__HOST__;
  if (!host || typeof host.chooseImport !== 'function' || typeof host.readImport !== 'function') {
    _impStatus('Importar de otra aplicación solo es posible en la aplicación de escritorio.');
    return;
  }
  _impBusy = true;
  try {
    await _importNow(host);
  } catch (e) {
    _impStatus('No se importó nada: ' + errorText(e).replace(/\.$/, '') + '. Tu diario no ha cambiado.');
  } finally {
    _impBusy = false;
  }
}

async function _importNow(host) {
  // The readers load while the user chooses; a failure is told below.
  loadImportReaders().catch(function () {});
  var paths = await host.chooseImport();
  if (!Array.isArray(paths) || !paths.length) return;
  _impStatus('Leyendo lo que elegiste…');
  var read = await host.readImport(paths);
  await loadImportReaders();
  // Duplicates are told against the whole journal, so the older dreams are
  // read first.
  if (journalLoading) _impStatus(journalLoadingText() + '…');
  await oneProfileOpAtATime(function () {});
  var unread = unreadForBackup();
  if (unread.length) throw new Error('no se pudo leer ' + unread.join(' ni ') + ', y Velune no escribe encima de lo que no pudo leer');
  var found = readImported(read);
  var plan = importPlan(found, dreams, symbols, people);
  _impStatus('');
  if (!found.entries.length && !found.problems.length) {
    _impStatus('No se encontró ningún sueño en lo que elegiste. Tu diario no ha cambiado.');
    return;
  }
  if (!await _impAsk(found, plan)) {
    _impStatus('Importación cancelada. Tu diario no ha cambiado.');
    return;
  }
  _impStatus('Importando…');
  var profile = activeProfile;
  var added = await addToJournal(function () {
    if (activeProfile !== profile) throw new Error('cambiaste de perfil antes de importar');
    // Planned again against the lists as they are now.
    var now = importPlan(found, dreams, symbols, people);
    return { dreams: now.add, symbols: now.symbols, people: now.people };
  });
  _impStatus('Importado' + (added.dreams.length === 1 ? ' 1 sueño' : 's ' + added.dreams.length + ' sueños') + '.' +
    (added.snapshot ? ' Antes, Velune guardó una copia automática de tu diario («' + storage.snapshotReasons.importacion +
      '»), por si quieres volver atrás.' : ''));
}

document.addEventListener('click', function (ev) {
  var el = ev.target && ev.target.closest ? ev.target.closest('[data-action="import-other"]') : null;
  if (el) importFromOtherApp();
});
