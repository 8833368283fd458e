'use strict';
// Copies the two format libraries the import uses from node_modules into
// web/js/vendor/, as classic scripts the page loads like its own modules:
//   markdown-it.min.js  the CommonMark parser, its own browser build
//   yaml.js             the YAML parser, its CommonJS files joined into one
//                       script that defines the page-global `YAML`
// and their licences into web/vendor-licenses.txt. With --check it writes
// nothing and fails when those files differ from what it would
// write, so an upgraded package cannot ship with an old copy.

const fs = require('node:fs');
const path = require('node:path');

const root = path.resolve(__dirname, '..');
const modules = path.join(root, 'node_modules');
const web = path.join(root, 'web');

function pkg(name) {
  return JSON.parse(fs.readFileSync(path.join(modules, name, 'package.json'), 'utf8'));
}

function markdownIt() {
  const text = fs.readFileSync(path.join(modules, 'markdown-it', 'dist', 'markdown-it.min.js'), 'utf8');
  // The source map is not packed.
  return text.replace(/\n\/\/# sourceMappingURL=\S+\s*$/, '\n');
}

// Joins the package's CommonJS files into one script: each file becomes a
// function of (module, exports, require), and require resolves the package's
// relative names. The only outside modules it asks for are Node's process and
// buffer, which in the page are an empty environment and no Buffer.
// The library's own notes are for its maintainers, not for the page: lines
// that hold only a comment (a // line, or a /* … */ block whose first and last
// lines hold nothing else) are left out; code lines are kept as they are.
function withoutCommentLines(source) {
  const kept = [];
  let inBlock = false;
  for (const line of source.split('\n')) {
    const t = line.trim();
    const close = t.indexOf('*/', inBlock ? 0 : 2);
    // A comment that ends before code on the same line is kept whole.
    if ((inBlock || t.startsWith('/*')) && close !== -1 && close !== t.length - 2) {
      if (inBlock) throw new Error('a comment ends before code: ' + t);
      kept.push(line);
      continue;
    }
    if (inBlock) {
      if (close !== -1) inBlock = false;
      continue;
    }
    if (t.startsWith('//')) continue;
    if (t.startsWith('/*')) {
      inBlock = close === -1;
      continue;
    }
    kept.push(line);
  }
  return kept.join('\n');
}

function yamlBundle() {
  const dist = path.join(modules, 'yaml', 'dist');
  const files = [];
  (function walk(dir) {
    for (const name of fs.readdirSync(dir).sort()) {
      const full = path.join(dir, name);
      if (fs.statSync(full).isDirectory()) walk(full);
      else if (name.endsWith('.js')) files.push(path.relative(dist, full).split(path.sep).join('/'));
    }
  })(dist);
  const version = pkg('yaml').version;
  let out = '/*! yaml ' + version + ' (ISC licence, see vendor-licenses.txt), joined into one script for Velune */\n' +
    'var YAML = (function () {\n' +
    '  \'use strict\';\n' +
    '  var outside = { process: { env: {} }, buffer: {} };\n' +
    '  var defs = {};\n' +
    '  var cache = {};\n' +
    '  function resolve(from, name) {\n' +
    '    var parts = from.split(\'/\').slice(0, -1);\n' +
    '    name.split(\'/\').forEach(function (p) {\n' +
    '      if (p === \'..\') parts.pop(); else if (p !== \'.\') parts.push(p);\n' +
    '    });\n' +
    '    var id = parts.join(\'/\');\n' +
    '    if (defs[id]) return id;\n' +
    '    return defs[id + \'.js\'] ? id + \'.js\' : id + \'/index.js\';\n' +
    '  }\n' +
    '  function load(id) {\n' +
    '    if (cache[id]) return cache[id].exports;\n' +
    '    var module = { exports: {} };\n' +
    '    cache[id] = module;\n' +
    '    defs[id](module, module.exports, function (name) {\n' +
    '      if (Object.prototype.hasOwnProperty.call(outside, name)) return outside[name];\n' +
    '      return load(resolve(id, name));\n' +
    '    });\n' +
    '    return module.exports;\n' +
    '  }\n';
  for (const file of files) {
    const source = withoutCommentLines(fs.readFileSync(path.join(dist, file), 'utf8').replace(/\n\/\/# sourceMappingURL=\S+\s*$/, '\n'));
    out += '  defs[' + JSON.stringify(file) + '] = function (module, exports, require) {\n' + source + '\n  };\n';
  }
  out += '  return load(\'index.js\');\n})();\n';
  return out;
}

function licences() {
  const licence = (name) => fs.readFileSync(path.join(modules, name, 'LICENSE'), 'utf8').trim();
  return 'Libraries packed with Velune\'s page, with their licences.\n\n' +
    '== markdown-it ' + pkg('markdown-it').version + ' (web/js/vendor/markdown-it.min.js) ==\n\n' + licence('markdown-it') + '\n\n' +
    '== yaml ' + pkg('yaml').version + ' (web/js/vendor/yaml.js) ==\n\n' + licence('yaml') + '\n';
}

const outputs = {
  'js/vendor/markdown-it.min.js': markdownIt(),
  'js/vendor/yaml.js': yamlBundle(),
  'vendor-licenses.txt': licences(),
};

if (process.argv.includes('--check')) {
  const stale = Object.keys(outputs).filter((name) => {
    const file = path.join(web, name);
    return !fs.existsSync(file) || fs.readFileSync(file, 'utf8') !== outputs[name];
  });
  if (stale.length) {
    console.error('The copies in web/ are not what node_modules gives (' + stale.join(', ') + '): run node tools/vendor_page_libraries.js');
    process.exit(1);
  }
} else {
  for (const [name, text] of Object.entries(outputs)) {
    fs.mkdirSync(path.dirname(path.join(web, name)), { recursive: true });
    fs.writeFileSync(path.join(web, name), text);
  }
}
