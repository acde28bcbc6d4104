; The timeline-effects segment (72-100 s): its pictures, the two render
; targets the glow and blur work through (the brushes paint their strokes
; into the first, which keeps an alpha channel), and the glow's program.
; The scratch target is a quarter of the source: only blurred passes go
; through it, while the sharp copy the filters draw first comes from the
; source at its full size.

Image {
	Type	2D
	Format	RGBA
	Name	"brush.png"
	Alias	"brush"
	State {
		Wrap	CLAMP_EDGE_S_CLAMP_EDGE_T
		Filter	LINEAR
		Mipmap	LINEAR
	}
}

Image {
	Type	2D
	Format	RGBA
	Name	"dissolve.png"
	Alias	"dissolve"
	State {
		Wrap	WRAP_S_WRAP_T
		Filter	LINEAR
		Mipmap	LINEAR
	}
}

Image {
	Type	2D
	Format	RGBA
	Name	"textfade.png"
	Alias	"textfade"
	State {
		Wrap	CLAMP_EDGE_S_CLAMP_EDGE_T
		Filter	LINEAR
		Mipmap	LINEAR
	}
}

PBuffer {
	Size	512 512
	Name	"glow.src"
	Alias	"glow.src"
	State {
		Wrap	CLAMP_EDGE_S_CLAMP_EDGE_T
		Filter	LINEAR
		Mipmap	LINEAR
	}
}

PBuffer {
	Size	256 256
	Name	"glow.tmp"
	Alias	"glow.tmp"
	State {
		Wrap	CLAMP_EDGE_S_CLAMP_EDGE_T
		Filter	LINEAR
		Mipmap	LINEAR
	}
}

PBuffer {
	Size	256 256
	Name	"blur.src"
	Alias	"blur.src"
	State {
		Wrap	CLAMP_EDGE_S_CLAMP_EDGE_T
		Filter	LINEAR
		Mipmap	LINEAR
	}
}

Include	"data\shader\glow.shader"
