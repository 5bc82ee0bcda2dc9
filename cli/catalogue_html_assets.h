// The catalogue page's style sheet and script, kept apart from the code that writes
// its markup. Both go into the page as they stand: the page loads nothing.
#pragma once

#include <string_view>

namespace inspector {

// Where the page turns its tables into cards.
inline constexpr std::string_view kNarrow = "(max-width:40rem)";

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
.record{scroll-margin-top:5rem}
.props tr[id]{scroll-margin-top:3rem}
.record{display:flex;flex-wrap:wrap;gap:.2rem 1.5rem;align-items:flex-start}
dl.items{flex:1 1 36rem;display:grid;grid-template-columns:repeat(auto-fill,10.5rem minmax(8rem,1fr));gap:0 .6rem;margin:.4rem 0}
dl.items dt,dl.items dd{border-bottom:1px solid var(--line);padding:.1rem 0;margin:0;min-width:0}
dl.items dt{color:var(--muted)}
dl.items ul.sizes li{display:block}
dl.items ul.sizes li+li::before{content:none}
.estimates{font-size:.9em}
.estimates td{text-align:right}
.estimates th,.estimates td{padding:.15rem .3rem}
.props{width:100%;font-size:.92em}
.props thead th{position:sticky;top:0}
.n{white-space:nowrap}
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
#compare-table .answer{display:block;padding:.1rem 0}
#compare-table .value-call{display:flex;flex-wrap:wrap;gap:0 .5rem;padding:.1rem 0}
#compare-table .value-call .call{color:var(--muted)}
#compare-table .answer+.answer,#compare-table .value-call{border-top:1px dotted var(--line)}
#compare-table .modes{display:block;font-weight:600}
#compare-table dl{margin:0}
#compare-table dl div{display:flex;flex-wrap:wrap;gap:0 .5rem}
#compare-table dt{color:var(--muted);min-width:4.2rem}
#compare-table dd{margin:0;min-width:0;overflow-wrap:break-word}
)";

// What changes within kNarrow: the cards. The properties table's column rules, by
// position, are written from its list of columns (sheetStyle in catalogue_html.h).
inline constexpr std::string_view kCatalogueCardStyle = R"(
 body{padding:0 .5rem 2rem}
 dl.items{grid-template-columns:8.5rem minmax(0,1fr)}
 table.cards,table.cards tbody,table.cards tr,table.cards td,table.cards tbody th{display:block;width:auto}
 table.cards caption{display:block}
 section.model h3{float:none;padding-bottom:0}
 .body{scroll-margin-top:9rem}
 .record{scroll-margin-top:11rem}
 .estimates{font-size:.85em}
 .matrix{font-size:.85rem}
 .matrix tbody th{white-space:normal;min-width:6rem;max-width:8.5rem}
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
 .props tbody th{float:left;margin-right:.6rem}
 #compare-table,#compare-table thead,#compare-table tbody,#compare-table caption{display:block}
 #compare-table tr{display:grid;grid-template-columns:minmax(0,1fr) minmax(0,1fr)}
 #compare-table tr>:first-child{grid-column:1/-1;min-width:0}
)";

inline constexpr std::string_view kCataloguePrintStyle = R"(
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
// address sets it), the opening of the model an address names (by ID or by name),
// and the comparison of two models. All three read the page's data (the JSON block
// #catalogue-data: camdb dump, the codes' labels, the gaps, the anchors by name),
// never its markup; elements are found by the model ID or name they stand for.
// Without script the page shows everything and every sheet opens on a click.
inline constexpr std::string_view kCatalogueScript = R"(
(function(){
var data=JSON.parse(document.getElementById('catalogue-data').textContent),dump=data.dump,models=dump.catalogue;
var byKey={},nameOf={},lookup={};
dump.properties.forEach(function(p){(byKey[p.key]||(byKey[p.key]={}))[p.code]=p;});
models.forEach(function(m){nameOf[parseInt(m.modelId,16)]=m.modelName;});
dump.nameLookups.forEach(function(l){if(!(l.name in lookup))lookup[l.name]=l.modelId;});
function el(tag,cls,text){var e=document.createElement(tag);if(cls)e.className=cls;if(text!=null)e.textContent=text;return e;}
function has(s,q){return s.toLowerCase().indexOf(q)>=0;}

// ---- the filter
var box=document.getElementById('filter'),status=document.getElementById('filter-status');
document.getElementById('filter-form').hidden=false;
function query(){return box.value.trim().toLowerCase();}
function shownModels(){var q=query();return models.filter(function(m){
 return !q||[m.modelId,m.modelName].concat(m.aliases).some(function(s){return has(s,q);});});}
function apply(){
 var q=query(),list=shownModels(),shown={};
 list.forEach(function(m){shown[m.modelId]=true;});
 document.querySelectorAll('[data-model-id]').forEach(function(e){e.hidden=!shown[e.dataset.modelId];});
 data.gaps.forEach(function(g){document.getElementById(g.anchor).hidden=!(!q||has(g.name,q)||shown[g.modelId]);});
 document.querySelectorAll('#names tr[data-name]').forEach(function(e){var n=e.dataset.name;
  e.hidden=!(!q||has(n,q)||shown[lookup[n]]);});
 status.textContent=list.length+' of '+models.length+' models shown';
 pickers(list);
}
box.addEventListener('input',function(){
 apply();
 if(!location.hash||location.hash.indexOf('#filter=')===0)
  history.replaceState(null,'',box.value?'#filter='+encodeURIComponent(box.value):location.pathname+location.search);
});

// ---- the address: a filter, a model by ID or by name (its sheet opens, its heading
// comes into view), or any other part of the page
function fromAddress(){
 var h=location.hash.slice(1);
 try{h=decodeURIComponent(h);}catch(e){}
 if(h.indexOf('filter=')===0){box.value=h.slice(7);apply();return;}
 var id=data.anchors[h]||(/^model-0x[0-9A-F]{8}/.test(h)?h.slice(6,16):null);
 var target=h&&document.getElementById(h),sheet=id&&document.querySelector('section.model[data-model-id="'+id+'"]');
 if(sheet)sheet.querySelector('details').open=true;
 for(var d=target;d;d=d.parentElement)if(d.tagName==='DETAILS'&&!d.open)d.open=true;
 // The style's scroll margins keep a sheet's heading in view above its body.
 if(target)target.scrollIntoView();
}
window.addEventListener('hashchange',fromAddress);
window.addEventListener('beforeprint',function(){document.querySelectorAll('details').forEach(function(d){d.open=true;});});

// ---- the comparison: a model's answers for a code, from the dump, as lists of items
function modeText(m){return m===null?'none':m>=0&&m<=255?String(m):'0x'+(m>>>0).toString(16).toUpperCase();}
function valueText(v,t,code){
 if(t==='STR')return v;
 if(t==='AUINT32')return v.length+' element'+(v.length===1?'':'s')+': '+v.join(', ');
 var digits={UINT8:2,UINT16:4,UINT32:8}[t],s='0x'+('0000000'+v.toString(16).toUpperCase()).slice(-digits)+' ('+v+')';
 if(code==='0xD049'&&nameOf[v]!==undefined)s+=' — '+nameOf[v];
 return s;
}
function valueNode(v,t,code){var e=el(t==='STR'?'q':'span','',valueText(v,t,code));return e;}
function described(g){return g.status===0&&g.description;}
function answers(p){return !!p&&(p.descriptions.some(described)||(p.value.status===0&&'value' in p.value));}
function dataType(p){var g=p.descriptions.filter(described)[0];return g?g.description.dataType:null;}
function field(dl,name,text,node){
 var pair=el('div'),dd=el('dd');dd.dataset.field=name;dd.appendChild(node);
 pair.appendChild(el('dt','',text));pair.appendChild(dd);dl.appendChild(pair);}
function descriptionNode(g,code){
 var d=g.description,t=d.dataType,dl=el('dl');
 field(dl,'dataType','type',el('span','',t));
 field(dl,'access','access',el('span','',d.settable?'get/set':'get'));
 field(dl,'default','default',valueNode(d['default'],t,code));
 field(dl,'current','current',valueNode(d.current,t,code));
 var allowed;
 if(d.form==='enumeration'){allowed=el('ul','inline');
  d.enumeration.forEach(function(v){var li=el('li');li.appendChild(valueNode(v,t,code));allowed.appendChild(li);});}
 else allowed=el('span','muted','no form');
 field(dl,'allowed','allowed',allowed);
 field(dl,'dataset','dataset',el('span','',g.size+' bytes'+(d.trailingZeros?' (dataset '+d.datasetBytes+', then '
  +d.trailingZeros+' zero bytes)':'')));
 return dl;
}
function cell(p,code){
 var td=el('td');
 if(!answers(p)){td.textContent='—';return td;}
 p.descriptions.forEach(function(g){
  var div=el('div','answer');div.dataset.modes=JSON.stringify(g.modes);
  if(p.descriptions.length>1)div.appendChild(el('span','modes','modes '+g.modes.map(modeText).join(', ')));
  if(described(g))div.appendChild(descriptionNode(g,code));
  else div.appendChild(el('span','muted',g.status?'no description':g.error?'not decoded: '+g.error:'no description'));
  td.appendChild(div);
 });
 var v=el('div','value-call'),t=dataType(p);v.appendChild(el('span','call','value call'));
 if(p.value.status===0&&'value' in p.value&&t)v.appendChild(valueNode(p.value.value,t,code));
 else v.appendChild(el('span','muted',p.value.status===0?(p.value.error||'not decoded'):'no answer'));
 td.appendChild(v);
 return td;
}
// Two models' answers are the same when every mode gives the same description and the
// value calls the same value.
function same(a,b){
 function seen(p){var out={};if(!answers(p))return out;p.descriptions.forEach(function(g){
  g.modes.forEach(function(m){out[String(m)]=described(g)?JSON.stringify(g.description):null;});});
  out.value=p.value.status===0&&'value' in p.value?JSON.stringify(p.value.value):null;return out;}
 var x=seen(a),y=seen(b),k;
 for(k in x)if((k in y?y[k]:null)!==x[k])return false;
 for(k in y)if((k in x?x[k]:null)!==y[k])return false;
 return true;
}
var ca=document.getElementById('compare-a'),cb=document.getElementById('compare-b');
var body=document.querySelector('#compare-table tbody'),cstatus=document.getElementById('compare-status');
function modelOf(id){return models.filter(function(m){return m.modelId===id;})[0];}
function compare(){
 var ma=modelOf(ca.value),mb=modelOf(cb.value),n=0,listed=0;
 body.textContent='';
 document.getElementById('compare-a-h').textContent=ma?ca.options[ca.selectedIndex].text:'First';
 document.getElementById('compare-b-h').textContent=mb?cb.options[cb.selectedIndex].text:'Second';
 if(!ma||!mb){var tr=el('tr'),td=el('td','','—');td.colSpan=3;tr.appendChild(td);body.appendChild(tr);
  cstatus.textContent='no model matches the filter';return;}
 var A=byKey[ma.modelName]||{},B=byKey[mb.modelName]||{};
 data.codes.forEach(function(c){
  var a=A[c.code],b=B[c.code];
  if(!answers(a)&&!answers(b))return;
  var tr=el('tr'),th=el('th','',c.code+' '+c.label),x=cell(a,c.code),y=cell(b,c.code);
  tr.dataset.code=c.code;th.scope='row';tr.appendChild(th);
  if(!same(a,b)){x.className=y.className='differs';n++;}
  tr.appendChild(x);tr.appendChild(y);body.appendChild(tr);listed++;
 });
 cstatus.textContent=n+' of '+listed+' properties differ';
 only();
}
// The two lists offer the models the filter leaves; a choice the filter keeps stays.
function pickers(list){
 [ca,cb].forEach(function(s,i){
  var was=s.value;s.textContent='';
  list.forEach(function(m){s.add(new Option(m.modelName+' ('+m.modelId+')',m.modelId));});
  var kept=list.some(function(m){return m.modelId===was;});
  s.selectedIndex=kept?list.map(function(m){return m.modelId;}).indexOf(was):Math.min(i,list.length-1);
 });
 compare();
}
var onlyBox=document.getElementById('compare-only');
function only(){body.querySelectorAll('tr').forEach(function(tr){
 tr.hidden=onlyBox.checked&&!tr.querySelector('td.differs');});}
onlyBox.addEventListener('change',only);
ca.addEventListener('change',compare);cb.addEventListener('change',compare);
document.getElementById('compare').hidden=false;
document.getElementById('nav-compare').hidden=false;
apply();
fromAddress();
})();
)";

}  // namespace inspector
