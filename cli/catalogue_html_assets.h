// The catalogue page's style sheet and script, kept apart from the code that writes
// its markup. Both go into the page as they stand: the page loads nothing.
#pragma once

#include <string_view>

namespace inspector {

// Narrow text columns everywhere except the coverage matrix, which takes the window's
// width and keeps its header row and name column in view while it scrolls in its own
// box. Below 40rem the models list and the property sheets turn into cards, so the
// page never scrolls sideways.
inline constexpr std::string_view kCatalogueStyle = R"(
:root{color-scheme:light dark;--line:#8886;--muted:#595959;--gap:#fde8c8;--yes:#dff3df;--diff:#ffe0e0;--soft:#f4f4f4}
@media (prefers-color-scheme:dark){:root{--muted:#b8b8b8;--gap:#5a3d10;--yes:#1e4020;--diff:#5c1f24;--soft:#262626}
 a{color:#9cc2ff}a:visited{color:#d4a8ff}}
*{box-sizing:border-box}
html{background:Canvas;color:CanvasText}
[hidden]{display:none!important}
body{font-family:system-ui,-apple-system,"Segoe UI",Roboto,"Noto Sans",sans-serif;line-height:1.4;margin:0;padding:0 1rem 3rem}
.wrap{max-width:80rem;margin-inline:auto}
p,li,h1,h2,h3,h4,caption{overflow-wrap:anywhere}
td,th{overflow-wrap:break-word}
h1{margin:.8rem 0 .3rem}h2{margin:1.6rem 0 .4rem}
code,pre,.mono{font-family:ui-monospace,"DejaVu Sans Mono",Menlo,Consolas,monospace}
pre{white-space:pre-wrap;overflow-wrap:anywhere;margin:.3rem 0;font-size:.85em}
a:focus-visible,summary:focus-visible,input:focus-visible,select:focus-visible,.scroll:focus-visible{outline:3px solid #1a73e8;outline-offset:2px}
.skip{position:absolute;left:-100vw}.skip:focus{position:static}
.vh{position:absolute;width:1px;height:1px;overflow:hidden;clip-path:inset(50%);white-space:nowrap}
nav ul{display:flex;flex-wrap:wrap;gap:.2rem 1.2rem;list-style:none;padding:0;margin:.4rem 0}
.scroll{overflow-x:auto;max-width:100%;margin:.4rem 0 .8rem}
table{border-collapse:collapse}
caption{text-align:left;font-weight:600;padding:.2rem 0}
th,td{border:1px solid var(--line);padding:.15rem .4rem;text-align:left;vertical-align:top}
thead th{background:var(--soft)}
.muted{color:var(--muted)}
.filter{margin:.8rem auto;display:flex;flex-wrap:wrap;gap:.5rem;align-items:center}
.filter[hidden],#compare[hidden]{display:none}
.filter input{font:inherit;padding:.3rem .5rem;min-width:0;width:20rem;max-width:100%}
ul.inline{display:inline;margin:0;padding:0;list-style:none}
ul.inline li{display:inline}
ul.inline li+li::before{content:"; "}
.size-label{font-size:.85em}
.matrix-box{overflow:auto;max-width:100%;max-height:80vh;margin:.4rem 0 .8rem;border:1px solid var(--line)}
.matrix{border-collapse:separate;border-spacing:0}
.matrix td,.matrix th{text-align:center;white-space:nowrap;border-width:0 1px 1px 0;line-height:20px;padding:4px 7px}
.matrix thead th{position:sticky;top:0;z-index:2;background:var(--soft)}
.matrix tbody th{position:sticky;left:0;z-index:1;background:Canvas;text-align:left;border-width:0;box-shadow:inset -1px -1px 0 var(--line)}
.matrix thead th:first-child{left:0;z-index:3}
.matrix td.both,.matrix td.desc,.matrix td.value{background:var(--yes)}
.matrix td.gap{background:var(--gap)}
.matrix th.alias{font-weight:normal;padding-left:1.2rem}
#gaps ol{padding-left:2rem}
section.model{display:flow-root;border-top:1px solid var(--line)}
section.model h3{float:left;font-size:1.05rem;margin:0;padding:.3rem 1rem .3rem 0;min-width:13rem}
section.model summary{padding:.3rem 0;cursor:pointer;color:var(--muted)}
section.model .body{clear:left}
.body{scroll-margin-top:3rem;padding:0 0 1rem}
.record{display:flex;flex-wrap:wrap;gap:.2rem 1.5rem;align-items:flex-start}
dl.items{flex:1 1 36rem;display:grid;grid-template-columns:repeat(auto-fill,10.5rem minmax(8rem,1fr));gap:0 .6rem;margin:.4rem 0}
dl.items dt,dl.items dd{border-bottom:1px solid var(--line);padding:.1rem 0;margin:0;min-width:0}
dl.items dt{color:var(--muted)}
dl.items ul.sizes li{display:block}
dl.items ul.sizes li+li::before{content:none}
.estimates{font-size:.9em}
.estimates td{text-align:right}
.props{width:100%;font-size:.92em}
.props thead th{position:sticky;top:0}
.n{white-space:nowrap}
.props td:nth-of-type(1){min-width:8rem}
.props td:nth-of-type(7){min-width:9rem}
.props td:nth-of-type(8){width:6rem}
.props tr.none td{color:var(--muted)}
.props details summary{cursor:pointer}
.props details.more{display:inline}
.props details.more[open]{display:block}
.props details.more summary{display:inline;margin-left:.4em;color:var(--muted);text-decoration:underline dotted}
.back{margin:.4rem 0}
.pick{display:flex;flex-wrap:wrap;gap:.5rem 1rem;align-items:center}
.pick select{font:inherit;max-width:100%}
#compare-table{width:100%}
#compare-table td{overflow-wrap:anywhere}
#compare-table th{min-width:8rem}
#compare-table td.differs{background:var(--diff)}
#compare-table td.differs::before{content:"≠ ";font-weight:700}
#compare-table .line{display:block}
#compare-table .line+.line{border-top:1px dotted var(--line)}
#compare-table b{font-weight:600}
@media (max-width:40rem){
 body{padding:0 .5rem 2rem}
 dl.items{grid-template-columns:8.5rem minmax(0,1fr)}
 table.cards,table.cards tbody,table.cards tr,table.cards td,table.cards tbody th{display:block;width:auto}
 table.cards caption{display:block}
 section.model h3{float:none;padding-bottom:0}
 .matrix{font-size:.85rem}
 .matrix tbody th{white-space:normal;min-width:6rem;max-width:8.5rem}
 .props tr.none td:nth-of-type(3)::before{content:""}
 table.cards thead{position:absolute;width:1px;height:1px;overflow:hidden;clip-path:inset(50%)}
 table.cards tr{border:1px solid var(--line);margin:.4rem 0;padding:.2rem .4rem}
 table.cards td,table.cards tbody th{border:0;padding:.05rem 0}
 #models table.cards tr{display:flex;flex-wrap:wrap;gap:0 .8rem}
 #models table.cards th{order:-1}
 #models table.cards td:nth-of-type(4){flex-basis:100%}
 #models table.cards td:nth-of-type(1)::before{content:"# "}
 #models table.cards td:nth-of-type(3)::before{content:"aliases: "}
 #models table.cards td.none{display:none}
 .props td::before{color:var(--muted)}
 .props td:nth-of-type(1){font-weight:600}
 .props td:nth-of-type(2)::before{content:"Modes: "}
 .props td:nth-of-type(3)::before{content:"Type: "}
 .props td:nth-of-type(4)::before{content:"Access: "}
 .props td:nth-of-type(5)::before{content:"Default: "}
 .props td:nth-of-type(6)::before{content:"Current: "}
 .props td:nth-of-type(7)::before{content:"Allowed: "}
 .props td:nth-of-type(8)::before{content:"Dataset: "}
 .props td:nth-of-type(9)::before{content:"Value call: "}
 .props tbody th{float:left;margin-right:.6rem}
 #compare-table,#compare-table thead,#compare-table tbody,#compare-table caption{display:block}
 #compare-table tr{display:grid;grid-template-columns:minmax(0,1fr) minmax(0,1fr)}
 #compare-table tr>:first-child{grid-column:1/-1;min-width:0}
}
@media print{
 .filter,.skip,nav,.back,#compare{display:none}
 body{font-size:9pt}
 .wrap{max-width:none}
 .scroll,.matrix-box{overflow:visible;max-height:none}
 .matrix thead th,.matrix tbody th,.props thead th{position:static}
 section.model{break-before:page}
 a{color:inherit;text-decoration:none}
}
)";

// The filter (every list narrows to the models a text names; #filter=TEXT in the
// address sets it), the opening of the model an address names, and the comparison of
// two models, read from the property sheets already on the page. Without script the
// page shows everything and every sheet opens on a click.
inline constexpr std::string_view kCatalogueScript = R"(
(function(){
var box=document.getElementById('filter'),status=document.getElementById('filter-status');
document.getElementById('filter-form').hidden=false;
function matches(el,q){
 if(!q)return true;
 var hay=[el.dataset.modelId||'',el.dataset.modelName||''];
 try{hay=hay.concat(JSON.parse(el.dataset.aliases||'[]'));}catch(e){}
 return hay.some(function(s){return s.toLowerCase().indexOf(q)>=0;});
}
function apply(){
 var q=box.value.trim().toLowerCase(),shown={},n=0,all=document.querySelectorAll('#models tbody tr');
 document.querySelectorAll('[data-model-id][data-model-name]').forEach(function(el){
  var ok=matches(el,q);el.hidden=!ok;if(ok)shown[el.dataset.modelId]=true;});
 document.querySelectorAll('[data-name]').forEach(function(el){
  el.hidden=!(!q||el.dataset.name.toLowerCase().indexOf(q)>=0||shown[el.dataset.modelId]);});
 all.forEach(function(el){if(!el.hidden)n++;});
 status.textContent=n+' of '+all.length+' models shown';
}
function fromAddress(){
 var h=location.hash.slice(1);
 if(h.indexOf('filter=')===0){box.value=decodeURIComponent(h.slice(7));apply();return;}
 var el=h&&document.getElementById(decodeURIComponent(h));
 for(var d=el;d;d=d.parentElement)if(d.tagName==='DETAILS'&&!d.open)d.open=true;
 if(el)el.scrollIntoView();
}
box.addEventListener('input',function(){
 apply();
 if(!location.hash||location.hash.indexOf('#filter=')===0)
  history.replaceState(null,'',box.value?'#filter='+encodeURIComponent(box.value):location.pathname+location.search);
});
window.addEventListener('hashchange',fromAddress);
window.addEventListener('beforeprint',function(){document.querySelectorAll('details').forEach(function(d){d.open=true;});});

// A model's answers, read from its sheet: per code, its label, the text of each
// mode's answer and the value call's answer.
var FIELDS=['','','default ','current ','allowed ','dataset '];
function answers(id){
 var out={},rows=document.querySelectorAll('#model-'+id+' table.props tbody tr[data-code]');
 rows.forEach(function(tr){
  var code=tr.dataset.code,a=out[code]||(out[code]={label:tr.cells[1].textContent,modes:{},lines:[],value:''});
  var td=tr.querySelectorAll('td');
  if(td.length>8){var v=td[8].querySelector('.v');a.value=v?v.textContent:'';}
  if(tr.classList.contains('none'))return;
  var text=[2,3,4,5,6,7].map(function(i){var c=td[i].cloneNode(true);
   c.querySelectorAll('pre').forEach(function(p){p.remove();});return FIELDS[i-2]+c.textContent.trim();}).join('; ');
  JSON.parse(tr.dataset.modes).forEach(function(m){a.modes[String(m)]=text;});
  a.lines.push([td[1].textContent,text]);
 });
 return out;
}
var ca=document.getElementById('compare-a'),cb=document.getElementById('compare-b');
var body=document.querySelector('#compare-table tbody'),cstatus=document.getElementById('compare-status');
function cell(a){
 var td=document.createElement('td');
 if(!a||(!a.lines.length&&!a.value)){td.textContent='—';return td;}
 a.lines.forEach(function(l){var s=document.createElement('span');s.className='line';
  s.textContent=(a.lines.length>1||l[0]!=='any'?'modes '+l[0]+': ':'')+l[1];td.appendChild(s);});
 if(a.value){var s=document.createElement('span');s.className='line';s.textContent='value call: '+a.value;td.appendChild(s);}
 return td;
}
function same(a,b){
 var ma=a?a.modes:{},mb=b?b.modes:{},k;
 for(k in ma)if(ma[k]!==mb[k])return false;
 for(k in mb)if(ma[k]!==mb[k])return false;
 return (a?a.value:'')===(b?b.value:'');
}
function compare(){
 var A=answers(ca.value),B=answers(cb.value),codes=[],n=0;
 document.querySelectorAll('#coverage thead th[data-code]').forEach(function(th){
  var c=th.dataset.code,a=A[c],b=B[c];
  if((a&&(a.lines.length||a.value))||(b&&(b.lines.length||b.value)))codes.push(c);});
 body.textContent='';
 codes.forEach(function(c){
  var tr=document.createElement('tr'),th=document.createElement('th'),a=A[c],b=B[c];
  tr.dataset.code=c;th.scope='row';th.textContent=c+' '+(a||b).label;tr.appendChild(th);
  var x=cell(a),y=cell(b);
  if(!same(a,b)){x.className=y.className='differs';n++;}
  tr.appendChild(x);tr.appendChild(y);body.appendChild(tr);
 });
 document.getElementById('compare-a-h').textContent=ca.options[ca.selectedIndex].text;
 document.getElementById('compare-b-h').textContent=cb.options[cb.selectedIndex].text;
 cstatus.textContent=n+' of '+codes.length+' properties differ';
 only();
}
var onlyBox=document.getElementById('compare-only');
function only(){body.querySelectorAll('tr').forEach(function(tr){
 tr.hidden=onlyBox.checked&&!tr.querySelector('td.differs');});}
onlyBox.addEventListener('change',only);
document.querySelectorAll('#models tbody tr').forEach(function(tr,i){
 [ca,cb].forEach(function(s){s.add(new Option(tr.dataset.modelName+' ('+tr.dataset.modelId+')',tr.dataset.modelId));});});
if(cb.options.length>1)cb.selectedIndex=1;
ca.addEventListener('change',compare);cb.addEventListener('change',compare);
document.getElementById('compare').hidden=false;
document.getElementById('nav-compare').hidden=false;
compare();
apply();
fromAddress();
})();
)";

}  // namespace inspector
