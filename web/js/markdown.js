// Export of the active profile as a folder of Markdown files, one per dream,
// that other programs can read: YAML front matter with the dream's fields,
// then the body in CommonMark with strike-through.
//
// The body is converted here, from the markup the editor's allow-list leaves
// (a handful of attribute-free elements), so a general converter would bring
// rules for markup that never reaches it. Wherever a Markdown form could read
// back as something else, the text is escaped or the element is written as
// the inline HTML CommonMark keeps.

// ---- Front matter ---------------------------------------------------------

// Gives the text with every lone surrogate replaced, as YAML requires
// well-formed text.
function _mdWellFormed(s) {
  var out = '';
  for (var i = 0; i < s.length; i++) {
    var c = s.charCodeAt(i);
    if (c >= 0xd800 && c <= 0xdbff && i + 1 < s.length && (s.charCodeAt(i + 1) & 0xfc00) === 0xdc00) {
      out += s[i] + s[i + 1];
      i++;
    } else {
      out += c >= 0xd800 && c <= 0xdfff ? '\ufffd' : s[i];
    }
  }
  return out;
}

// A double-quoted YAML scalar: the JSON form, which YAML reads as is, with
// the characters YAML does not allow written as escapes too.
function yamlQuote(value) {
  return JSON.stringify(_mdWellFormed(String(value))).replace(/[\u007f-\u009f\u2028\u2029\ufeff\ufffe\uffff]/g, function (c) {
    return '\\u' + ('000' + c.charCodeAt(0).toString(16)).slice(-4);
  });
}

function _mdPad(n, w) {
  return String(Math.abs(n)).padStart(w, '0');
}

// The moment in ISO 8601 with this computer's offset at that moment, to the
// millisecond when it has any, so reading it back gives the same moment.
function isoWithOffset(ms) {
  var d = new Date(ms);
  var off = -d.getTimezoneOffset();
  return _mdPad(d.getFullYear(), 4) + '-' + _mdPad(d.getMonth() + 1, 2) + '-' + _mdPad(d.getDate(), 2) +
    'T' + _mdPad(d.getHours(), 2) + ':' + _mdPad(d.getMinutes(), 2) + ':' + _mdPad(d.getSeconds(), 2) +
    (d.getMilliseconds() ? '.' + _mdPad(d.getMilliseconds(), 3) : '') +
    (off < 0 ? '-' : '+') + _mdPad(Math.floor(Math.abs(off) / 60), 2) + ':' + _mdPad(Math.abs(off) % 60, 2);
}

function _mdTexts(list) {
  if (!Array.isArray(list)) return [];
  return list.filter(function (x) { return typeof x === 'string' && x.trim() !== ''; });
}

function _mdCount(v) {
  return typeof v === 'number' && isFinite(v) && v !== 0 ? String(v) : null;
}

// The front matter of one dream: keys in a fixed order, empty lists and
// false or zero values left out.
function dreamFrontMatter(d) {
  var lines = ['---'];
  var put = function (key, value) { if (value !== null && value !== '') lines.push(key + ': ' + value); };
  var list = function (key, items) {
    if (!items.length) return;
    lines.push(key + ':');
    items.forEach(function (x) { lines.push('  - ' + yamlQuote(x)); });
  };
  if (typeof d.id === 'string' && d.id) put('id', yamlQuote(d.id));
  if (typeof d.title === 'string' && d.title.trim()) put('title', yamlQuote(d.title));
  if (typeof d.date === 'string' && d.date) put('date', /^\d{4}-\d\d-\d\d$/.test(d.date) ? d.date : yamlQuote(d.date));
  if (typeof d.created === 'number' && isFinite(d.created) && d.created > 0) put('created', isoWithOffset(d.created));
  list('tags', _mdTexts(d.syms));
  list('people', _mdTexts(d.personajes));
  var lucidity = _mdCount(d.lucidez);
  put('lucidity', lucidity);
  if (lucidity !== null && d.lucidez >= 2) put('lucid', 'true');
  put('clarity', _mdCount(d.claridad));
  put('impact', _mdCount(d.impacto));
  var mix = _mdTexts(d.tipo5mix);
  if (!Array.isArray(d.tipo5mix) && typeof d.tipo5 === 'string' && d.tipo5) mix = [d.tipo5];
  list('elements', mix);
  if (typeof d.polo === 'string' && d.polo) put('pole', yamlQuote(d.polo));
  list('nature', NATURALEZAS.filter(function (n) { return d[n.key] === true; }).map(function (n) { return n.key; }));
  list('types', TIPOS_ONIRICOS.filter(function (t) { return d[t.key] === true; }).map(function (t) { return t.key; }));
  lines.push('---');
  return lines.join('\n') + '\n';
}

// ---- Body -----------------------------------------------------------------

var _MD_INLINE = { B: 1, STRONG: 1, I: 1, EM: 1, U: 1, S: 1, STRIKE: 1, DEL: 1, FONT: 1, BR: 1 };
var _MD_PUNCT = /[\p{P}\p{S}]/u;

// Text as Markdown reads it back: runs of white space are one space, as in
// the markup, and every character with a meaning in Markdown is escaped.
function _mdEscape(text) {
  return text.replace(/[ \t\n\r\f]+/g, ' ').replace(/[\\`*_[\]<>~&|#]/g, '\\$&');
}

// Emphasis markers work only where they touch the text they hold, and not
// always next to punctuation; there the inline HTML form is written.
function _mdWrap(inner, mark, tag) {
  var m = /^( *)([\s\S]*?)( *)$/.exec(inner);
  if (!m[2]) return inner;
  var body = m[2];
  var plain = !_MD_PUNCT.test(body[0]) && !_MD_PUNCT.test(body[body.length - 1]);
  return m[1] + (plain ? mark + body + mark : '<' + tag + '>' + body + '</' + tag + '>') + m[3];
}

function _mdInline(nodes) {
  var out = '';
  nodes.forEach(function (n) { out += _mdInlineNode(n, out); });
  return out;
}

function _mdKids(node) {
  return Array.prototype.slice.call(node.childNodes);
}

// One node as inline Markdown; `before` is what precedes it.
function _mdInlineNode(n, before) {
  if (n.nodeType === 3) return _mdEscape(n.data);
  if (n.nodeType !== 1) return '';
  var tag = n.tagName;
  if (tag === 'BR') return '\\\n';
  var inner = _mdInline(_mdKids(n));
  if (tag === 'B' || tag === 'STRONG') return _mdWrap(inner, '**', 'strong');
  if (tag === 'I' || tag === 'EM') return _mdWrap(inner, '*', 'em');
  if (tag === 'S' || tag === 'STRIKE' || tag === 'DEL') return _mdWrap(inner, '~~', 'del');
  if (tag === 'U') return /\S/.test(inner) ? '<u>' + inner + '</u>' : inner;
  if (_MD_INLINE[tag]) return inner;   // a font size is dropped, its text kept
  // A block inside an inline element stands on lines of its own.
  return (before && !/\n$/.test(before) ? '\\\n' : '') + inner + '\\\n';
}

// One block's inline text, with what a line may not start with escaped and
// no break at its ends.
function _mdLines(text) {
  text = text.replace(/^(?: |\\\n)+/, '').replace(/(?: |\\\n)+$/, '');
  return text.split('\n').map(function (line) {
    line = line.replace(/^ +/, '').replace(/ +(\\)$/, '$1');
    if (/^[-+=]/.test(line)) return '\\' + line;
    return line.replace(/^(\d{1,9})([.)])/, '$1\\$2');
  }).join('\n');
}

function _mdIndent(text, prefix, first) {
  return text.split('\n').map(function (line, i) {
    if (i === 0) return first + line;
    return line === '' ? '' : prefix + line;
  }).join('\n');
}

function _mdQuote(text) {
  return text.split('\n').map(function (line) { return line === '' ? '>' : '> ' + line; }).join('\n');
}

// The blocks of a container, in order. Consecutive lists of one kind use
// another marker, or Markdown would join them into one.
function _mdBlocks(nodes, state) {
  var blocks = [];
  var inline = '';
  var flush = function () {
    var text = _mdLines(inline);
    inline = '';
    if (text) { blocks.push(text); state.list = null; }
  };
  nodes.forEach(function (n) {
    if (n.nodeType === 3 || (n.nodeType === 1 && _MD_INLINE[n.tagName])) {
      inline += _mdInlineNode(n, inline);
      return;
    }
    if (n.nodeType !== 1) return;
    var tag = n.tagName;
    flush();
    if (tag === 'H1' || tag === 'H2') {
      var title = _mdLines(_mdInline(_mdKids(n)).replace(/\\\n/g, ' '));
      if (title) { blocks.push((tag === 'H1' ? '# ' : '## ') + title); state.list = null; }
    } else if (tag === 'UL' || tag === 'OL') {
      var list = _mdList(n, tag, state);
      if (list) blocks.push(list);
    } else if (tag === 'BLOCKQUOTE') {
      var inner = _mdBlocks(_mdKids(n), { list: null }).join('\n\n');
      if (inner) { blocks.push(_mdQuote(inner)); state.list = null; }
    } else {
      blocks = blocks.concat(_mdBlocks(_mdKids(n), state));
    }
  });
  flush();
  return blocks;
}

function _mdList(el, tag, state) {
  var kind = tag === 'UL' ? (state.list === '-' ? '*' : '-') : (state.list === '.' ? ')' : '.');
  var items = [];
  var number = 1;
  _mdKids(el).forEach(function (n) {
    if (n.nodeType === 3 && !/\S/.test(n.data)) return;
    // Anything but an item directly in a list (a nested list, stray text)
    // is an item of its own.
    var blocks = _mdBlocks(n.nodeType === 1 && n.tagName === 'LI' ? _mdKids(n) : [n], { list: null });
    if (!blocks.length) return;
    var marker = tag === 'UL' ? kind + ' ' : number + kind + ' ';
    number++;
    var body = '';
    blocks.forEach(function (b, i) {
      if (i > 0) body += /^(?:[-*] |\d+[.)] )/.test(b) ? '\n' : '\n\n';
      body += b;
    });
    items.push(_mdIndent(body, ' '.repeat(marker.length), marker));
  });
  if (!items.length) return '';
  state.list = kind;
  return items.join('\n');
}

// The body's stored markup as Markdown: the markup goes through the
// editor's allow-list first, as everywhere.
function htmlToMarkdown(html) {
  var blocks = _mdBlocks(_mdKids(sanitizeBody(html)), { list: null });
  return blocks.length ? blocks.join('\n\n') + '\n' : '';
}

// ---- Files ----------------------------------------------------------------

// The title in lower case without accents, every run of other characters
// one "-", at most 60 characters.
function markdownSlug(title) {
  var s = String(title || '').normalize('NFD').replace(/[\u0300-\u036f]/g, '').toLowerCase()
    .replace(/[^a-z0-9]+/g, '-').replace(/^-+/, '');
  s = s.slice(0, 60).replace(/-+$/, '');
  return s || 'sueno';
}

function dreamMarkdown(d) {
  return dreamFrontMatter(d) + '\n' + htmlToMarkdown(d.body);
}

var _MD_README = [
  '# Diario de sueños exportado desde Velune',
  '',
  'Cada archivo `.md` es un sueño. Se llama `AAAA-MM-DD-titulo.md`, con la fecha de la noche del sueño;',
  'cuando dos sueños de la misma noche tienen el mismo título, el segundo lleva un número más.',
  '',
  'Cada archivo empieza con una cabecera YAML entre dos líneas `---`. Solo aparecen los campos con valor:',
  '',
  '- `id`: identificador del sueño en Velune; no cambia nunca.',
  '- `title`: el título.',
  '- `date`: la noche del sueño (AAAA-MM-DD).',
  '- `created`: cuándo se guardó por primera vez, con la diferencia horaria de este equipo.',
  '- `tags`: los símbolos marcados.',
  '- `people`: los personajes.',
  '- `lucidity`: la lucidez, de 1 (leve) a 3 (alta); con 2 o más aparece también `lucid: true`.',
  '- `clarity`: la claridad, de 1 (vaga) a 3 (nítida).',
  '- `impact`: el impacto, de 1 (notable) a 3 (sobrecogedor).',
  '- `elements`: los elementos del sueño, en el orden en que los elegiste: ' +
    TIPOS5.map(function (t) { return '`' + t.key + '` (' + t.element.toLowerCase() + ')'; }).join(', ') + '.',
  '- `pole`: con un solo elemento, `pura` (cualidad pura) o `bloqueo` (bloqueo kármico).',
  '- `nature`: la naturaleza del sueño: ' + NATURALEZAS.map(function (n) { return '`' + n.key + '`'; }).join(', ') + '.',
  '- `types`: el tipo de experiencia onírica: ' + TIPOS_ONIRICOS.map(function (t) { return '`' + t.key + '` (' + t.label.toLowerCase() + ')'; }).join(', ') + '.',
  '',
  'Debajo va el texto del sueño en Markdown: negrita, cursiva, tachado (`~~así~~`), títulos, párrafos,',
  'listas y citas. El subrayado se conserva como `<u>…</u>`. Los tamaños de letra no se exportan.',
  ''
].join('\n');

// The folder's files: one per dream, named by its night and title, plus
// README.md.
function markdownFiles(list) {
  var files = [];
  var used = { 'readme.md': 1 };
  list.forEach(function (d) {
    if (!d || typeof d !== 'object') return;
    var date = typeof d.date === 'string' && /^\d{4}-\d\d-\d\d$/.test(d.date) ? d.date : 'sin-fecha';
    var stem = date + '-' + markdownSlug(d.title);
    var name = stem + '.md';
    for (var k = 2; used[name.toLowerCase()]; k++) name = stem + '-' + k + '.md';
    used[name.toLowerCase()] = 1;
    files.push({ name: name, text: dreamMarkdown(d) });
  });
  files.push({ name: 'README.md', text: _MD_README });
  return files;
}

function markdownFolderName(profile, date) {
  var name = profile === 'default' ? 'Principal' : String(profile);
  name = name.replace(/[\/\\\u0000-\u001f\u007f]/g, '_').slice(0, 80);
  return 'Velune-' + name + '-' + date;
}

function _mdStatus(text) {
  var el = document.getElementById('markdown-stat');
  if (el) el.textContent = text;
}

async function exportMarkdown() {
  var host = window.__HOST__;
  if (!host || typeof host.chooseFolder !== 'function' || typeof host.writeFolder !== 'function') {
    _mdStatus('Exportar como Markdown solo es posible en la aplicación de escritorio.');
    return;
  }
  try {
    var folder = await host.chooseFolder();
    if (folder === null || folder === undefined || folder === '') return;
    var files = markdownFiles(dreams);
    var count = files.length - 1;
    _mdStatus('Exportando…');
    var written = await host.writeFolder(folder, markdownFolderName(activeProfile, todayISO()), files);
    _mdStatus('Exportado' + (count === 1 ? ' 1 sueño' : 's ' + count + ' sueños') + ' en ' + written + '.');
  } catch (e) {
    _mdStatus('No se pudo exportar como Markdown; no se ha escrito nada. ' +
      (e && typeof e.message === 'string' ? e.message : String(e)));
  }
}

document.addEventListener('click', function (ev) {
  var el = ev.target && ev.target.closest ? ev.target.closest('[data-action="export-markdown"]') : null;
  if (el) exportMarkdown();
});
