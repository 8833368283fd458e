// Profiles on the screens: the settings block, the top-bar control and its
// menu, and the user's side of choosing, creating and deleting one. The
// profiles themselves (their stored list, switching, creating, removing) are
// the journal store's.

// Choosing the profile already active changes nothing: no reload, no
// detached editor, no trip to the Today screen.
function chooseProfile(name) {
  if (name === activeProfile) return Promise.resolve();
  return switchProfile(name);
}

async function renderProfilesUI() {
  var box = document.getElementById('profiles-ui');
  if (box) {
    var list = await getProfileList();
    var n = journalLoading ? journalLoading.total : dreams.length;
    var html = '<div class="profile-chips">' + list.map(function (name) {
      var on = name === activeProfile;
      return '<button type="button" class="profile-chip' + (on ? ' on' : '') + '" aria-pressed="' + (on ? 'true' : 'false') + '"' + actionAttrs('choose-profile', name) + '>' +
        '<span class="pc-dot"></span>' + esc(profileDisplayName(name)) +
        (on ? '<span class="pc-act">· activo</span>' : '') + '</button>';
    }).join('') + '</div>' +
      '<div class="addsym"><input id="new-profile-input" type="text" placeholder="Nombre del nuevo perfil…" aria-label="Nombre del nuevo perfil" ' +
      'data-enter="create-profile">' +
      '<button type="button" data-action="create-profile">Crear</button></div>';
    if (activeProfile !== 'default') {
      html += '<button type="button" class="btn danger profile-del"' + actionAttrs('delete-profile', activeProfile) + '>Borrar perfil «' + esc(activeProfile) + '»</button>';
    }
    html += '<p class="profile-line">Perfil activo: <b>' + esc(profileDisplayName(activeProfile)) + '</b> · ' +
      countWord(n, 'sueño', 'sueños') + '</p>';
    box.innerHTML = html;
  }
  renderTopbarProfile();
}

async function deleteProfile(profileName) {
  if (profileName === 'default') {
    alert('No puedes eliminar el perfil Principal.');
    return;
  }
  // With a sync folder the deletion also reaches the other computers.
  var elsewhere = typeof syncFolderChosen === 'function' && syncFolderChosen()
    ? ' También se eliminará en los otros equipos que sincronizan tu carpeta; cada uno guardará antes una copia automática.'
    : '';
  if (!confirm('¿Estás seguro de que deseas eliminar por completo el perfil «' + profileName + '» y todos los sueños asociados a él?' + elsewhere)) return;
  var typed = prompt('Para confirmar, escribe el nombre del perfil exacto que deseas destruir («' + profileName + '»):');
  if (typed !== profileName) {
    alert('Acción cancelada. El nombre introducido no coincide.');
    return;
  }
  var failed = await removeProfile(profileName);
  if (failed !== null) alert('No se ha eliminado el perfil «' + profileName + '». ' + failed + '. Tus sueños siguen como estaban.');
}

// ---- The top-bar control ---------------------------------------------------

async function renderTopbarProfile() {
  var nameEl = document.getElementById('tp-name');
  if (nameEl) nameEl.textContent = profileDisplayName(activeProfile, true);
  var dd = document.getElementById('topbar-profile-dropdown');
  if (!dd) return;
  var list = await getProfileList();
  dd.innerHTML = list.map(function (name) {
    var on = name === activeProfile;
    return '<button type="button" role="menuitem" class="tpd-item' + (on ? ' active' : '') + '"' + (on ? ' aria-current="true"' : '') + actionAttrs('switch-profile', name) + '>' +
      '<span class="tpd-dot"></span><span class="tpd-name">' + esc(profileDisplayName(name, true)) + '</span>' +
      (on ? '<span class="tpd-act">activo</span>' : '') + '</button>';
  }).join('') +
    '<div class="tpd-sep" role="separator"></div>' +
    '<button type="button" role="menuitem" class="tpd-item tpd-new" data-action="new-profile">' +
    '<svg viewBox="0 0 24 24" fill="none" stroke="currentColor" stroke-width="2" stroke-linecap="round" aria-hidden="true"><path d="M12 5v14M5 12h14"/></svg>' +
    'Nuevo perfil…</button>';
}

function _setProfileDropdown(open) {
  var dd = document.getElementById('topbar-profile-dropdown');
  var btn = document.getElementById('topbar-profile-btn');
  if (dd) dd.classList.toggle('open', open);
  if (btn) {
    btn.classList.toggle('open', open);
    btn.setAttribute('aria-expanded', open ? 'true' : 'false');
  }
}

function toggleProfileDropdown() {
  var dd = document.getElementById('topbar-profile-dropdown');
  _setProfileDropdown(!(dd && dd.classList.contains('open')));
}

async function switchProfileAndClose(name) {
  _setProfileDropdown(false);
  await chooseProfile(name);
  renderTopbarProfile();
}

async function promptNewProfileTopbar() {
  _setProfileDropdown(false);
  var name = prompt('Nombre del nuevo perfil:');
  if (name === null || !String(name).trim()) return;
  await createProfile(name);
  renderTopbarProfile();
}

document.addEventListener('click', function (ev) {
  var wrap = document.getElementById('topbar-profile-wrap');
  if (wrap && !wrap.contains(ev.target)) _setProfileDropdown(false);
});

// The top bar is always in view: it names the profile in use as soon as the
// journal changed underneath.
document.addEventListener('journal-changed', function () { renderTopbarProfile(); });

onActions('profiles-ui', {
  'choose-profile': function (el) { chooseProfile(el.dataset.arg); },
  'create-profile': function () {
    var input = document.getElementById('new-profile-input');
    createProfile(input ? input.value : '');
  },
  'delete-profile': function (el) { deleteProfile(el.dataset.arg); }
});

onActions('topbar-profile-wrap', {
  'profile-menu': function () { toggleProfileDropdown(); },
  'switch-profile': function (el) { switchProfileAndClose(el.dataset.arg); },
  'new-profile': function () { promptNewProfileTopbar(); }
});
