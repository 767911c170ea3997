#!/usr/bin/env python3
"""The window's title in each of the 13 languages, in both modes.

Wine takes the Windows UI language from LC_ALL; the title, as the X server
shows it (_NET_WM_NAME), is the product's display name, an em dash and the
localized word for setup or uninstall."""

import guilib as g
from guilib import expect

# language: (title in install mode, title in uninstall mode)
TITLES = {
    "ru": ("Установка", "Удаление"),
    "en": ("Setup", "Uninstall"),
    "de": ("Installation", "Deinstallation"),
    "fr": ("Installation", "Désinstallation"),
    "es": ("Instalación", "Desinstalación"),
    "pl": ("Instalacja", "Odinstalowanie"),
    "it": ("Installazione", "Disinstallazione"),
    "pt": ("Instalação", "Desinstalação"),
    "uk": ("Встановлення", "Видалення"),
    "zh-hans": ("安装", "卸载"),
    "zh-hant": ("安裝", "解除安裝"),
    "ko": ("설치", "제거"),
    "ja": ("セットアップ", "アンインストール"),
}
# Languages whose install form is kept as a picture.
PICTURES = {"ru", "ja"}


def check_titles(s, uninstall):
    wrong = []
    for lang, titles in TITLES.items():
        w = s.open(["/uninstall"] if uninstall else [], lang=lang)
        expected = g.TITLE_PREFIX + titles[1 if uninstall else 0]
        if w.name != expected:
            wrong.append("%s: %r, not %r" % (lang, w.name, expected))
        if lang in PICTURES and not uninstall:
            w.save_at_rest("form-install-" + lang)
        w.proc.kill()
        w.proc.wait()
    expect(not wrong, "; ".join(wrong))


if __name__ == "__main__":
    g.main({
        "setup": lambda s: check_titles(s, uninstall=False),
        "uninstall": lambda s: check_titles(s, uninstall=True),
    })
