# Draws the built-in icons of the editor as small SVG files and lists them in icons.qrc.
# Run it again after changing a picture: python3 resources/icons/make-icons.py
import os
out = os.path.dirname(os.path.abspath(__file__))
INK = '#404040'
PAPER = '#ffffff'
BLUE = '#2f6fc4'
LBLUE = '#9cc3f0'
GREEN = '#2e9a3e'
RED = '#d0342c'
YEL = '#f0c048'
DYEL = '#b8892a'
GRAY = '#8a8a8a'

def svg(body, size=16):
    return f'<svg xmlns="http://www.w3.org/2000/svg" width="{size}" height="{size}" viewBox="0 0 {size} {size}">{body}</svg>\n'

def page(x=2.5, y=1.5, w=10, h=13, fold=3):
    return (f'<path d="M{x} {y}h{w-fold}l{fold} {fold}v{h-fold}h-{w}z" fill="{PAPER}" stroke="{INK}" stroke-linejoin="round"/>'
            f'<path d="M{x+w-fold} {y}v{fold}h{fold}" fill="#e6e6e6" stroke="{INK}" stroke-linejoin="round"/>')

def film(x=1.5, y=2.5, w=13, h=11):
    holes = ''.join(f'<rect x="{x+1+i*3}" y="{y+1}" width="1.6" height="1.4" fill="#fff"/><rect x="{x+1+i*3}" y="{y+h-2.4}" width="1.6" height="1.4" fill="#fff"/>' for i in range(4))
    return (f'<rect x="{x}" y="{y}" width="{w}" height="{h}" rx="1" fill="{INK}"/>' + holes +
            f'<rect x="{x+1.5}" y="{y+3}" width="{w-3}" height="{h-6}" fill="{LBLUE}"/>')

def floppy(c=BLUE):
    return (f'<path d="M2.5 2.5h9l2 2v9h-11z" fill="{c}" stroke="#1d4a87" stroke-linejoin="round"/>'
            f'<rect x="5" y="2.5" width="5" height="4" fill="#e8e8e8" stroke="#1d4a87" stroke-width=".8"/>'
            f'<rect x="8" y="3.3" width="1.2" height="2.4" fill="#1d4a87"/>'
            f'<rect x="4.5" y="9" width="7" height="4.5" fill="#fff" stroke="#1d4a87" stroke-width=".8"/>')

def arrow_v(up=True, c=BLUE, bar=None):
    if up:
        body = f'<path d="M8 2.5l5 5.5h-3v5.5h-4v-5.5h-3z" fill="{c}" stroke="#1d4a87" stroke-linejoin="round"/>'
    else:
        body = f'<path d="M8 13.5l5-5.5h-3v-5.5h-4v5.5h-3z" fill="{c}" stroke="#1d4a87" stroke-linejoin="round"/>'
    if bar == 'top':
        body = body.replace('M8 2.5', 'M8 4.5').replace('l5 5.5', 'l5 5').replace('v5.5h-4v-5.5', 'v4h-4v-4') + f'<rect x="2.5" y="1.5" width="11" height="1.8" fill="{INK}"/>'
    if bar == 'bottom':
        body = body.replace('M8 13.5', 'M8 11.5').replace('l5-5.5', 'l5-5').replace('v-5.5h-4v5.5', 'v-4h-4v4') + f'<rect x="2.5" y="12.7" width="11" height="1.8" fill="{INK}"/>'
    return body

def cross(cx, cy, r=2.6, c=RED):
    return (f'<path d="M{cx-r} {cy-r}L{cx+r} {cy+r}M{cx+r} {cy-r}L{cx-r} {cy+r}" stroke="{c}" stroke-width="2" stroke-linecap="round"/>')

def plus(cx, cy, r=3, c=GREEN):
    return (f'<circle cx="{cx}" cy="{cy}" r="{r+0.8}" fill="{c}"/>'
            f'<path d="M{cx-r+1} {cy}h{2*r-2}M{cx} {cy-r+1}v{2*r-2}" stroke="#fff" stroke-width="1.6"/>')

def pencil(dx=0, dy=0):
    return (f'<g transform="translate({dx} {dy})"><path d="M4 14l1-3.5 7.5-7.5 2.5 2.5-7.5 7.5z" fill="{YEL}" stroke="{INK}" stroke-linejoin="round" stroke-width=".9"/>'
            f'<path d="M4 14l1-3.5 2.5 2.5z" fill="#f3d9b0" stroke="{INK}" stroke-width=".9" stroke-linejoin="round"/>'
            f'<path d="M11 4.5l2.5 2.5" stroke="{RED}" stroke-width="1.2"/></g>')

icons = {}
icons['00-new'] = page() + f'<path d="M12.5 9.5l.8 1.7 1.8.3-1.3 1.3.3 1.8-1.6-.9-1.6.9.3-1.8-1.3-1.3 1.8-.3z" fill="{YEL}" stroke="{DYEL}" stroke-width=".6"/>'
icons['01-open'] = (f'<path d="M1.5 3.5h4.5l1.5 1.5h6v8.5h-12z" fill="{DYEL}" stroke="#8a6418" stroke-linejoin="round"/>'
                    f'<path d="M1.5 13.5l2.5-6.5h11.5l-2.5 6.5z" fill="{YEL}" stroke="#8a6418" stroke-linejoin="round"/>')
icons['02-save'] = floppy()
icons['03-save-as'] = floppy() + pencil(1.5, 0.5).replace('M4 14', 'M4 14')
icons['04-undo'] = (f'<path d="M5.5 4.5H10a3.8 3.8 0 0 1 0 7.6H6" fill="none" stroke="{BLUE}" stroke-width="2.2" stroke-linecap="round"/>'
                    f'<path d="M1.5 4.5l4.5-3.5v7z" fill="{BLUE}"/>')
icons['05-cut'] = (f'<circle cx="4.5" cy="12" r="2.2" fill="none" stroke="{RED}" stroke-width="1.5"/>'
                   f'<circle cx="11.5" cy="12" r="2.2" fill="none" stroke="{RED}" stroke-width="1.5"/>'
                   f'<path d="M6 10.5L11 1.5M10 10.5L5 1.5" stroke="{INK}" stroke-width="1.4" stroke-linecap="round"/>')
icons['06-copy'] = (f'<rect x="1.5" y="1.5" width="8" height="10" fill="{PAPER}" stroke="{INK}"/>'
                    f'<path d="M3 4h5M3 6h5M3 8h4" stroke="{GRAY}" stroke-width=".8"/>'
                    f'<rect x="6.5" y="4.5" width="8" height="10" fill="{PAPER}" stroke="{INK}"/>'
                    f'<path d="M8 7h5M8 9h5M8 11h4" stroke="{BLUE}" stroke-width=".8"/>')
icons['07-paste'] = (f'<rect x="2.5" y="2.5" width="10" height="12" rx="1" fill="#c98c4a" stroke="#7a5226"/>'
                     f'<rect x="5" y="1.5" width="5" height="2.5" rx=".6" fill="#bbb" stroke="{INK}" stroke-width=".8"/>'
                     f'<rect x="6.5" y="6.5" width="8" height="8" fill="{PAPER}" stroke="{INK}"/>'
                     f'<path d="M8 9h5M8 11h5M8 13h3" stroke="{BLUE}" stroke-width=".8"/>')
gear_teeth = ''.join(f'<rect x="7" y="0.8" width="2" height="3" fill="{GRAY}" stroke="{INK}" stroke-width=".6" transform="rotate({a} 8 8)"/>' for a in range(0, 360, 45))
icons['08-options'] = gear_teeth + f'<circle cx="8" cy="8" r="5" fill="{GRAY}" stroke="{INK}" stroke-width=".8"/><circle cx="8" cy="8" r="2" fill="#fff" stroke="{INK}" stroke-width=".8"/>'
icons['09-help'] = (f'<circle cx="8" cy="8" r="6.5" fill="{BLUE}" stroke="#1d4a87"/>'
                    f'<path d="M5.8 6.2a2.2 2.2 0 1 1 3.2 2c-.7.4-1 .8-1 1.6v.4" fill="none" stroke="#fff" stroke-width="1.6" stroke-linecap="round"/>'
                    f'<circle cx="8" cy="12.2" r="1" fill="#fff"/>')
icons['10-rotate'] = (f'<rect x="3.5" y="6.5" width="7" height="7" fill="{LBLUE}" stroke="{INK}"/>'
                      f'<path d="M6 3.5h4a3.5 3.5 0 0 1 3.5 3.5v2" fill="none" stroke="{GREEN}" stroke-width="1.6"/>'
                      f'<path d="M11.2 8.5h4.6l-2.3 3z" fill="{GREEN}"/>')
icons['11-mirror'] = (f'<path d="M6.5 3.5v9l-5 0z" fill="{LBLUE}" stroke="{INK}" stroke-linejoin="round"/>'
                      f'<path d="M9.5 3.5v9l5 0z" fill="{BLUE}" stroke="{INK}" stroke-linejoin="round"/>'
                      f'<path d="M8 1v14" stroke="{RED}" stroke-dasharray="1.5 1"/>')
icons['12-resize'] = (f'<rect x="1.5" y="1.5" width="13" height="13" fill="{PAPER}" stroke="{INK}" stroke-dasharray="2 1"/>'
                      f'<rect x="1.5" y="7.5" width="7" height="7" fill="{LBLUE}" stroke="{INK}"/>'
                      f'<path d="M9 7l4-4M10 3h3v3" fill="none" stroke="{GREEN}" stroke-width="1.5"/>')
icons['13-merge'] = (film(0.5, 0.5, 9, 8).replace(LBLUE, '#f5c77e') + film(6.5, 7.5, 9, 8))
icons['14-import'] = (f'<path d="M1.5 9.5v5h13v-5" fill="none" stroke="{INK}" stroke-width="1.2"/>'
                      f'<path d="M8 11.5l4-4h-2.5v-6h-3v6h-2.5z" fill="{GREEN}" stroke="#1f6a2a" stroke-linejoin="round" stroke-width=".8"/>')
icons['15-export'] = (f'<path d="M1.5 9.5v5h13v-5" fill="none" stroke="{INK}" stroke-width="1.2"/>'
                      f'<path d="M8 1.5l4 4h-2.5v6h-3v-6h-2.5z" fill="{BLUE}" stroke="#1d4a87" stroke-linejoin="round" stroke-width=".8"/>')
icons['16-centre'] = (f'<rect x="1.5" y="1.5" width="13" height="13" fill="{PAPER}" stroke="{INK}"/>'
                      f'<rect x="5" y="5" width="6" height="6" fill="{LBLUE}" stroke="{BLUE}"/>'
                      f'<path d="M8 2v3M8 11v3M2 8h3M11 8h3" stroke="{RED}" stroke-width="1"/>')
icons['17-grayscale'] = ('<defs><linearGradient id="g" x1="0" x2="1"><stop offset="0" stop-color="#000"/><stop offset="1" stop-color="#fff"/></linearGradient></defs>'
                         f'<rect x="1.5" y="3.5" width="13" height="9" fill="url(#g)" stroke="{INK}"/>')
icons['18-send'] = (f'<rect x="1.5" y="3.5" width="13" height="9" fill="{PAPER}" stroke="{INK}"/>'
                    f'<path d="M1.5 3.5l6.5 5.5 6.5-5.5" fill="none" stroke="{INK}"/>')
icons['19-edit-frame'] = (f'<rect x="1.5" y="1.5" width="11" height="11" fill="{LBLUE}" stroke="{INK}"/>' + pencil(1, 1))
icons['20-home'] = (f'<path d="M1.5 8L8 2l6.5 6" fill="none" stroke="{RED}" stroke-width="1.6" stroke-linejoin="round"/>'
                    f'<path d="M3.5 7.5v7h9v-7" fill="{PAPER}" stroke="{INK}"/>'
                    f'<rect x="6.5" y="10" width="3" height="4.5" fill="{DYEL}"/>')
icons['21-preview'] = film() + f'<path d="M6 5.8v4.4l4-2.2z" fill="{GREEN}" stroke="#1f6a2a" stroke-width=".6" stroke-linejoin="round"/>'
icons['22-get-format'] = (f'<rect x="1.5" y="1.5" width="9" height="11" fill="{PAPER}" stroke="{INK}"/>'
                          f'<path d="M3 4h6M3 6h6M3 8h4" stroke="{GRAY}" stroke-width=".9"/>'
                          f'<path d="M8.5 10.5h4v-2l3 3.5-3 3.5v-2h-4z" fill="{GREEN}" stroke="#1f6a2a" stroke-width=".6" stroke-linejoin="round"/>')
icons['23-insert-frame'] = film(0.5, 1.5, 12, 10) + plus(12, 12, 2.7)
icons['24-last'] = arrow_v(False, bar='bottom')
icons['25-frame-number'] = (f'<rect x="1.5" y="1.5" width="13" height="13" rx="2" fill="{PAPER}" stroke="{INK}"/>'
                            f'<path d="M6.5 3.5l-1 9M10.5 3.5l-1 9M3.5 6.5h9M3 9.5h9" stroke="{BLUE}" stroke-width="1.4"/>')
icons['26-set-format'] = (f'<rect x="5.5" y="3.5" width="9" height="11" fill="{PAPER}" stroke="{INK}"/>'
                          f'<path d="M7 6h6M7 8h6M7 10h4" stroke="{GRAY}" stroke-width=".9"/>'
                          f'<path d="M0.5 5.5h4v-2l3 3.5-3 3.5v-2h-4z" fill="{BLUE}" stroke="#1d4a87" stroke-width=".6" stroke-linejoin="round"/>')
icons['27-up'] = arrow_v(True)
icons['28-first'] = arrow_v(True, bar='top')
icons['29-erase-all'] = (film(2.5, 0.5, 12, 9).replace(LBLUE, '#cfcfcf') + film(0.5, 3.5, 12, 9) + cross(11.5, 12.5, 2.6))
icons['30-delete-frame'] = film(0.5, 1.5, 12, 10) + f'<circle cx="12" cy="12" r="3.5" fill="{RED}"/><path d="M10 12h4" stroke="#fff" stroke-width="1.6"/>'
icons['31-down'] = arrow_v(False)
icons['32-reduce-palette'] = (f'<path d="M8 1.5c4 0 6.5 2.6 6.5 5.6 0 2.2-1.6 2.9-3.2 2.9-1.4 0-2 .8-1.4 2 .7 1.4-.2 2.5-1.9 2.5-4 0-6.5-2.8-6.5-6.5S4 1.5 8 1.5z" fill="#e9d2a6" stroke="#8a6418"/>'
                              f'<circle cx="5" cy="6" r="1.3" fill="{RED}"/><circle cx="8" cy="4.2" r="1.3" fill="{YEL}"/>'
                              f'<circle cx="11.2" cy="5.5" r="1.3" fill="{GREEN}"/><circle cx="5" cy="9.8" r="1.3" fill="{BLUE}"/>')
icons['33-about'] = (f'<circle cx="8" cy="8" r="6.5" fill="{BLUE}" stroke="#1d4a87"/>'
                     f'<circle cx="8" cy="4.6" r="1.1" fill="#fff"/><path d="M8 7v5.2" stroke="#fff" stroke-width="2" stroke-linecap="round"/>')
icons['34-print'] = (f'<rect x="4.5" y="1.5" width="7" height="5" fill="{PAPER}" stroke="{INK}"/>'
                     f'<rect x="1.5" y="6.5" width="13" height="5.5" rx="1" fill="#b5b5b5" stroke="{INK}"/>'
                     f'<rect x="4.5" y="10" width="7" height="4.5" fill="{PAPER}" stroke="{INK}"/>'
                     f'<circle cx="12.3" cy="8.3" r=".8" fill="{GREEN}"/>')
icons['35-animation'] = (film() + f'<circle cx="8" cy="8" r="2" fill="{YEL}" stroke="{DYEL}" stroke-width=".6"/>'
                         f'<path d="M3.3 8h2M10.7 8h2" stroke="{DYEL}" stroke-width=".9" stroke-dasharray="1 .6"/>')
icons['36-test-page'] = (f'<circle cx="8" cy="8" r="6.5" fill="{LBLUE}" stroke="#1d4a87"/>'
                         f'<ellipse cx="8" cy="8" rx="2.8" ry="6.5" fill="none" stroke="#1d4a87" stroke-width=".8"/>'
                         f'<path d="M1.5 8h13M2.6 4.5h10.8M2.6 11.5h10.8" stroke="#1d4a87" stroke-width=".8"/>')
icons['37-effects'] = (f'<path d="M2 14L10 6" stroke="{INK}" stroke-width="2" stroke-linecap="round"/>'
                       f'<path d="M9 7l1.5-1.5" stroke="#fff" stroke-width="1.4"/>'
                       f'<path d="M12 1l.7 1.8 1.8.7-1.8.7-.7 1.8-.7-1.8-1.8-.7 1.8-.7z" fill="{YEL}" stroke="{DYEL}" stroke-width=".5"/>'
                       f'<path d="M5 2.5l.4 1 1 .4-1 .4-.4 1-.4-1-1-.4 1-.4z" fill="{BLUE}"/>'
                       f'<path d="M13.5 9l.4 1 1 .4-1 .4-.4 1-.4-1-1-.4 1-.4z" fill="{RED}"/>')
for name, body in icons.items():
    with open(os.path.join(out, name + '.svg'), 'w') as f:
        f.write(svg(body))
# Alarm clock, 26 x 26, on a transparent ground.
clock = (f'<path d="M3 7.5a4 4 0 0 1 5.5-5.2z" fill="{DYEL}" stroke="{INK}" stroke-width=".8"/>'
         f'<path d="M23 7.5a4 4 0 0 0-5.5-5.2z" fill="{DYEL}" stroke="{INK}" stroke-width=".8"/>'
         f'<path d="M7 21.5l-2 3M19 21.5l2 3" stroke="{INK}" stroke-width="1.6" stroke-linecap="round"/>'
         f'<circle cx="13" cy="14" r="9" fill="{RED}" stroke="#8c1d17" stroke-width="1"/>'
         f'<circle cx="13" cy="14" r="7" fill="#fffbe8" stroke="#8c1d17" stroke-width=".6"/>'
         + ''.join(f'<rect x="12.5" y="7.6" width="1" height="1.6" fill="{INK}" transform="rotate({a} 13 14)"/>' for a in range(0, 360, 30)) +
         f'<path d="M13 14V9.5M13 14l3.2 2" stroke="{INK}" stroke-width="1.3" stroke-linecap="round"/>'
         f'<circle cx="13" cy="14" r=".9" fill="{INK}"/>')
with open(os.path.join(out, 'alarm-clock.svg'), 'w') as f:
    f.write(svg(clock, 26))
names = sorted(os.listdir(out))
with open(os.path.join(out, 'icons.qrc'), 'w') as f:
    f.write('<!DOCTYPE RCC>\n<RCC version="1.0">\n<qresource prefix="/icons">\n')
    for n in names:
        if n.endswith('.svg'):
            f.write(f'  <file>{n}</file>\n')
    f.write('</qresource>\n</RCC>\n')
print(len([n for n in names if n.endswith('.svg')]))
