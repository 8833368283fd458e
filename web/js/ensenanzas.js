// Teachings: the catalogue, its tabs and the reader.

var ensenanzasTab = 'esenciales';

var HUB = [
  {
    section: 'Audios para soñar y meditar',
    items: [
      { id: 'sonidos', kind: 'sounds', title: 'Audios para soñar y meditar', sub: '3 binaurales · alpha, theta, delta' }
    ]
  }
];

function hubItem(id) {
  for (var i = 0; i < HUB.length; i++) {
    var hit = HUB[i].items.find(function (it) { return it.id === id; });
    if (hit) return hit;
  }
  return undefined;
}

function openContent(id) {
  var item = hubItem(id);
  if (!item) return;
  if (item.kind === 'sounds') go('audios');
}

function renderEnsenanzas() {
  var body = document.getElementById('ensenanzas-body');
  if (!body) return;
  body.className = 'ens-scope-' + ensenanzasTab;
}

function renderEnsenanzasSidebar() {
  var box = document.getElementById('ens-quickref');
  if (!box) return;
  box.innerHTML = '';
}
