'use strict';
// What two dreams must agree on after a trip through Markdown: their fields
// as every reader of the journal reads them, and their bodies reduced to
// what the editor shows (element kinds, text with white space collapsed,
// paragraph ends; font sizes, which Markdown has no way to say, dropped).

// The body's markup, reduced; `doc` is any document to parse it in.
function bodyShape(doc, html) {
  const tpl = doc.createElement('template');
  tpl.innerHTML = html;
  const names = { STRONG: 'b', B: 'b', EM: 'i', I: 'i', DEL: 's', S: 's', STRIKE: 's', U: 'u', BR: 'br',
    H1: 'h1', H2: 'h2', UL: 'ul', OL: 'ol', LI: 'li', BLOCKQUOTE: 'q', P: 'p', DIV: 'p' };
  const walk = (node) => Array.from(node.childNodes).map((n) => {
    if (n.nodeType === 3) return n.data.replace(/\s+/g, ' ');
    if (n.nodeType !== 1) return '';
    const tag = names[n.tagName];
    if (!tag) return walk(n);
    return `<${tag}>${walk(n)}</${tag}>`;
  }).join('');
  let out = walk(tpl.content)
    .replace(/\s*(<\/?(?:p|h1|h2|ul|ol|li|q|br)>)\s*/g, '$1')
    .replace(/<(b|i|s|u)>( +)/g, '$2<$1>').replace(/( +)<\/(b|i|s|u)>/g, '</$2>$1').replace(/ +/g, ' ')
    .replace(/<\/?p>/g, '¶');
  // Breaks and paragraph ends at the edge of a block, and empty blocks,
  // show nothing.
  for (let before = ''; before !== out;) {
    before = out;
    out = out.replace(/¶+/g, '¶')
      .replace(/(^|¶|<(?:h1|h2|ul|ol|li|q)>)(?:<br><\/br>|¶)+/g, '$1')
      .replace(/(?:<br><\/br>|¶)+($|¶|<\/(?:h1|h2|ul|ol|li|q)>)/g, '$1')
      .replace(/(?:<br><\/br>|¶)+(<(?:h1|h2|ul|ol|q)>)/g, '$1').replace(/(<\/(?:h1|h2|ul|ol|q)>)(?:<br><\/br>|¶)+/g, '$1')
      .replace(/<(h1|h2|ul|ol|li|q)><\/\1>/g, '');
  }
  return out;
}

const FLAGS = ['karmico', 'luminoso', 'recurrente', 'pesadilla', 'sueno', 'astral', 'vision', 'vidapasada', 'mensaje', 'experiencia'];

// A dream's fields but the body, as a reader takes them: an absent flag is
// false, an absent number 0, an absent list empty, a record without a mix
// has its element's.
function normalDream(d) {
  const list = (v) => (Array.isArray(v) ? v : []);
  const out = {
    id: d.id, created: d.created, date: d.date, title: d.title || '',
    syms: list(d.syms), personajes: list(d.personajes),
    claridad: d.claridad || 0, impacto: d.impacto || 0, lucidez: d.lucidez || 0,
    tipo5mix: Array.isArray(d.tipo5mix) ? d.tipo5mix : d.tipo5 ? [d.tipo5] : [],
    polo: d.polo || null,
  };
  for (const f of FLAGS) out[f] = d[f] === true;
  return out;
}

module.exports = { bodyShape, normalDream };
