// Today screen and the diary list.

function renderHoy() {
  renderEditor();
  var h = new Date().getHours();
  var greeting = document.getElementById('hoy-greeting');
  if (greeting) {
    greeting.textContent = h < 11 ? 'Al despertar' : h < 19 ? 'Lo que quedó de la noche' : 'Antes de volver a dormir';
  }
  var list = document.getElementById('hoy-list');
  if (!list) return;
  var all = sortedDreams();
  var today = todayISO();
  var shown = all.filter(function (d) { return d.date === today; });
  if (!shown.length) shown = all.slice(0, 3);
  list.innerHTML = shown.length
    ? shown.map(entryHTML).join('')
    : emptyHTML('Aún no hay sueños aquí. El primero espera al otro lado del umbral.');
}

function entryHTML(d) {
  return '<div class="card entry">' +
    '<div class="e-date">' + esc(fmtDate(d.date)) + '</div>' +
    '<div class="e-title">' + (d.title ? esc(d.title) : 'Sin título') + '</div>' +
    '</div>';
}

function emptyHTML(msg) {
  return '<div class="empty">' +
    '<svg class="empty-ico" viewBox="0 0 24 24" width="34" height="34" aria-hidden="true"><path fill="currentColor" d="M12 2.8c.6 3.3 5.6 5.6 5.6 11a5.6 5.6 0 0 1-11.2 0c0-2.4 1.1-4 2.5-5.2.2 1.7.9 2.8 2 3.3-.5-3.1-.3-6.2 1.1-9.1z"/></svg>' +
    '<p>' + esc(msg) + '</p></div>';
}

function setDiaryMode(mode) {
  diaryMode = mode;
  var view = document.getElementById('diary-list-view');
  if (view) view.hidden = false;
  renderDiario();
}

function _passesFilter(d) {
  var lower = function (v) { return String(v).toLowerCase(); };
  if (filter.sym && !(d.syms || []).some(function (s) { return lower(s) === lower(filter.sym); })) return false;
  if (filter.person && !(d.personajes || []).some(function (p) { return lower(p) === lower(filter.person); })) return false;
  if (filter.tipo5 && d.tipo5 !== filter.tipo5) return false;
  if (filter.day && d.date !== filter.day) return false;
  if (filter.bloqueados && d.polo !== 'bloqueo') return false;
  if (filter.lucidos && !((d.lucidez || 0) >= 2)) return false;
  if (filter.karmicos && !d.karmico) return false;
  if (filter.luminosos && !d.luminoso) return false;
  if (filter.intensos && !((d.impacto || 0) >= 2)) return false;
  if (filter.astral && !d.astral) return false;
  if (filter.recurrentes && !d.recurrente) return false;
  if (filter.pesadillas && !d.pesadilla) return false;
  return true;
}

function renderDiario() {
  var list = document.getElementById('diario-list');
  if (!list) return;
  var input = document.getElementById('search');
  var q = input ? input.value.toLowerCase().trim() : '';
  var found = sortedDreams().filter(_passesFilter).filter(function (d) {
    if (!q) return true;
    var text = [d.title || '', d.body || '', (d.syms || []).join(' '), (d.personajes || []).join(' ')].join(' ').toLowerCase();
    return text.indexOf(q) !== -1;
  });
  var filtered = q || Object.keys(filter).some(function (k) { return filter[k]; });
  list.innerHTML = found.length
    ? found.map(entryHTML).join('')
    : emptyHTML(filtered ? 'Ningún sueño con esos filtros todavía.' : 'El diario está en blanco. Empieza por una noche.');
}

function _openListBy(field, value) {
  ['sym', 'person', 'tipo5', 'day'].forEach(function (k) { filter[k] = null; });
  filter[field] = value;
  var input = document.getElementById('search');
  if (input) input.value = '';
  diaryMode = 'list';
  go('diario');
}
function filterBySym(n) { _openListBy('sym', n); }
function filterByPerson(n) { _openListBy('person', n); }
function filterByTipo5(k) { _openListBy('tipo5', k); }
function filterByDay(iso) { _openListBy('day', iso); }
