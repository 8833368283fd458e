// Moving through the page by keyboard: rows of buttons that are one stop of
// the Tab key each, the caret that a toolbar's command comes back to, and
// the link that leads straight to the editor.

// ---- Rows of buttons as one Tab stop ----------------------------------------
//
// A row of chips is entered with Tab on one of its buttons (the last one
// used, else the first pressed, else the first) and walked with the arrow
// keys, Home and End; the next Tab leaves the row. Without this a dream's
// classification would be some seventy stops between its text and its save.

var _ROW_ITEMS = 'button, select';

function _rowButtons(box) {
  return Array.prototype.filter.call(box.querySelectorAll(_ROW_ITEMS), function (b) {
    return !b.disabled && !b.hidden && b.closest('[data-roving]') === box;
  });
}

function _rowKey(b) {
  return b.getAttribute('data-key');
}

// Gives the row its one stop. Call after every redraw of its buttons.
function rovingRow(box) {
  if (!box) return;
  box.setAttribute('data-roving', '');
  var buttons = _rowButtons(box);
  if (!box.dataset.rovingReady) {
    box.dataset.rovingReady = '1';
    box.addEventListener('keydown', _rowKeydown);
    box.addEventListener('focusin', function (ev) {
      var b = ev.target.closest(_ROW_ITEMS);
      if (!b || b.closest('[data-roving]') !== box) return;
      box.dataset.rovingAt = _rowKey(b) || '';
      _rowTabStop(box, b);
    });
  }
  var want = box.dataset.rovingAt;
  var stop = (want && buttons.find(function (b) { return _rowKey(b) === want; })) ||
    buttons.find(function (b) { return b.getAttribute('aria-pressed') === 'true'; }) ||
    buttons[0];
  _rowTabStop(box, stop);
}

function _rowTabStop(box, stop) {
  box.querySelectorAll(_ROW_ITEMS).forEach(function (b) {
    if (b.closest('[data-roving]') !== box) return;
    b.tabIndex = b === stop ? 0 : -1;
  });
}

function _rowKeydown(ev) {
  if (ev.altKey || ev.ctrlKey || ev.metaKey) return;
  var box = ev.currentTarget;
  var buttons = _rowButtons(box);
  var at = buttons.indexOf(document.activeElement);
  if (at === -1) return;
  // A list keeps Up and Down for its own choices.
  var list = buttons[at].localName === 'select';
  var to;
  if (list && (ev.key === 'ArrowDown' || ev.key === 'ArrowUp')) return;
  if (ev.key === 'ArrowRight' || ev.key === 'ArrowDown') to = (at + 1) % buttons.length;
  else if (ev.key === 'ArrowLeft' || ev.key === 'ArrowUp') to = (at - 1 + buttons.length) % buttons.length;
  else if (ev.key === 'Home') to = 0;
  else if (ev.key === 'End') to = buttons.length - 1;
  else return;
  ev.preventDefault();
  buttons[to].focus();
}

// Replaces a row's buttons and keeps the keyboard on the button it was on:
// a redraw after each choice must not drop the focus to the page.
function redrawRow(box, html) {
  if (!box) return;
  var focused = document.activeElement;
  var key = focused && box.contains(focused) ? _rowKey(focused) : null;
  box.innerHTML = html;
  if (box.hasAttribute('data-roving')) rovingRow(box);
  if (key === null) return;
  var again = Array.prototype.find.call(box.querySelectorAll('button'), function (b) {
    return _rowKey(b) === key && !b.disabled;
  });
  if (again) again.focus();
}

// ---- The caret a format command acts on -------------------------------------
//
// Reaching a toolbar by Tab or a click takes the focus out of the text. The
// last caret inside the text is kept, so a command acts on the block the user
// was writing in, not on the start of the text.

var _caretKept = null;   // { box, range }

function keepCaretOf(box) {
  if (!box || box.dataset.caretKept) return;
  box.dataset.caretKept = '1';
  document.addEventListener('selectionchange', function () {
    var sel = document.getSelection();
    if (!sel || !sel.rangeCount || !box.isConnected) return;
    var range = sel.getRangeAt(0);
    if (box.contains(range.startContainer) && box.contains(range.endContainer)) {
      _caretKept = { box: box, range: range.cloneRange() };
    }
  });
}

// Focuses the text with the caret where it last was.
function restoreCaret(box) {
  if (!box) return;
  var sel = document.getSelection();
  var inside = sel && sel.rangeCount && box.contains(sel.getRangeAt(0).startContainer);
  if (document.activeElement === box && inside) return;
  var kept = _caretKept && _caretKept.box === box &&
    box.contains(_caretKept.range.startContainer) && box.contains(_caretKept.range.endContainer) ? _caretKept.range : null;
  box.focus();
  if (!kept || !sel) return;
  sel.removeAllRanges();
  sel.addRange(kept.cloneRange());
}

function forgetCaret() {
  _caretKept = null;
}

// ---- "Saltar al editor" -------------------------------------------------------

function setupSkipLink() {
  var link = document.getElementById('skip-editor');
  if (!link || link.dataset.ready) return;
  link.dataset.ready = '1';
  link.addEventListener('click', function (ev) {
    ev.preventDefault();
    var active = document.querySelector('.screen.active');
    if (!active || active.id !== 'hoy') go('hoy');
    var title = document.getElementById('f-title');
    if (!title) return;
    title.focus();
    var wrap = document.getElementById('hoy-editor-wrap');
    if (wrap && typeof wrap.scrollIntoView === 'function') wrap.scrollIntoView({ block: 'start' });
  });
}

setupSkipLink();
