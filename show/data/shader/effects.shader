; The timeline-effects segment (72-100 s): its pictures, the two render
; targets the glow and blur work through (the brushes paint their strokes
; into the first, which keeps an alpha channel), and the glow's program.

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
	Size	512 512
	Name	"glow.tmp"
	Alias	"glow.tmp"
	State {
		Wrap	CLAMP_EDGE_S_CLAMP_EDGE_T
		Filter	LINEAR
		Mipmap	LINEAR
	}
}

Include	"data\shader\glow.shader"
